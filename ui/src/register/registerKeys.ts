// The register's keys, read on the list itself: arrows move the selection, Enter edits the selected
// row, Space toggles its cleared mark, Delete or Backspace asks to delete it. A key pressed on
// anything inside the list (a field of the row being edited) or outside it (a button, a link, a
// dialog) is that element's own and never acts on the selected row.

export type RegisterKeyAction =
  | { kind: "select"; index: number }
  | { kind: "edit" | "toggle" | "delete"; index: number };

interface RegisterKeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  /** True when the key was pressed with the focus on the list element itself. */
  onList: boolean;
}

const rowKeys: Record<string, RegisterKeyAction["kind"]> = {
  Enter: "edit",
  " ": "toggle",
  Delete: "delete",
  Backspace: "delete",
};

/** What a key does to the shown rows with the given selected index (-1 for none), or null. */
export function registerKeyAction(press: RegisterKeyPress, rowCount: number, selected: number): RegisterKeyAction | null {
  if (!press.onList || press.ctrlKey || press.metaKey || press.altKey || rowCount === 0) return null;
  if (press.key === "ArrowDown" || press.key === "ArrowUp") {
    if (selected < 0) return { kind: "select", index: rowCount - 1 };
    const step = press.key === "ArrowDown" ? 1 : -1;
    return { kind: "select", index: Math.max(0, Math.min(rowCount - 1, selected + step)) };
  }
  const kind = rowKeys[press.key];
  return kind && selected >= 0 ? { kind, index: selected } : null;
}
