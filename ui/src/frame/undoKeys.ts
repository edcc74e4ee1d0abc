// The window's undo and redo keys. Inside a field the field's own undo works instead; inside a dialog
// neither does, since the dialog was drawn from the books as they are.

import { keyName } from "../kit/keyName";

export type UndoKey = "undo" | "redo";

const fieldSelector = "input, textarea, select, [contenteditable], [role=dialog]";

interface KeyPress {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}

function inFieldOrDialog(target: EventTarget | null): boolean {
  const element = target as Element | null;
  return typeof element?.closest === "function" && element.closest(fieldSelector) !== null;
}

/** Which handler a key press asks for: Ctrl/Meta+Z undoes, Ctrl/Meta+Shift+Z or Ctrl/Meta+Y redoes. */
export function undoKey(press: KeyPress): UndoKey | null {
  if ((!press.ctrlKey && !press.metaKey) || inFieldOrDialog(press.target)) return null;
  const key = keyName(press).toLowerCase();
  if (key === "z") return press.shiftKey ? "redo" : "undo";
  if (key === "y" && !press.shiftKey) return "redo";
  return null;
}
