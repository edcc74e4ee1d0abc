import { describe, expect, it } from "vitest";
import { registerKeyAction } from "./registerKeys";

const press = (key: string, changes: Partial<Parameters<typeof registerKeyAction>[0]> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  onList: true,
  ...changes,
});

describe("registerKeyAction", () => {
  it.each([
    ["Down with nothing selected selects the newest row", press("ArrowDown"), -1, { kind: "select", index: 4 }],
    ["Up with nothing selected selects the newest row", press("ArrowUp"), -1, { kind: "select", index: 4 }],
    ["Up moves to the previous row", press("ArrowUp"), 2, { kind: "select", index: 1 }],
    ["Up stops at the first row", press("ArrowUp"), 0, { kind: "select", index: 0 }],
    ["Down stops at the last row", press("ArrowDown"), 4, { kind: "select", index: 4 }],
    ["Enter edits the selected row", press("Enter"), 2, { kind: "edit", index: 2 }],
    ["Space toggles its cleared mark", press(" "), 2, { kind: "toggle", index: 2 }],
    ["Delete asks to delete it", press("Delete"), 2, { kind: "delete", index: 2 }],
    ["Backspace asks to delete it", press("Backspace"), 2, { kind: "delete", index: 2 }],
  ] as const)("%s", (_, key, selected, action) => {
    expect(registerKeyAction(key, 5, selected)).toEqual(action);
  });

  it.each([
    ["Space on a focused button", press(" ", { onList: false }), 2],
    ["Backspace on a focused button", press("Backspace", { onList: false }), 2],
    ["Enter in a dialog", press("Enter", { onList: false }), 2],
    ["an arrow in a field", press("ArrowDown", { onList: false }), 2],
    ["Enter without a selection", press("Enter"), -1],
    ["Ctrl+Down", press("ArrowDown", { ctrlKey: true }), 2],
    ["another key", press("x"), 2],
  ] as const)("leaves %s alone", (_, key, selected) => {
    expect(registerKeyAction(key, 5, selected)).toBeNull();
  });
});
