// The window's undo and redo keys. Inside a field the field's own undo works instead.

export type UndoKey = "undo" | "redo";

const fieldSelector = "input, textarea, select, [contenteditable]";

interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}

function inField(target: EventTarget | null): boolean {
  const element = target as Element | null;
  return typeof element?.closest === "function" && element.closest(fieldSelector) !== null;
}

/** Which handler a key press asks for: Ctrl/Meta+Z undoes, Ctrl/Meta+Shift+Z or Ctrl/Meta+Y redoes. */
export function undoKey(press: KeyPress): UndoKey | null {
  if ((!press.ctrlKey && !press.metaKey) || inField(press.target)) return null;
  const key = press.key.toLowerCase();
  if (key === "z") return press.shiftKey ? "redo" : "undo";
  if (key === "y" && !press.shiftKey) return "redo";
  return null;
}
