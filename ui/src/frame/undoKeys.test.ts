import { describe, expect, it } from "vitest";
import { undoKey } from "./undoKeys";

const outside = { closest: () => null } as unknown as EventTarget;
const inField = { closest: (selector: string) => (selector.includes("input") ? {} : null) } as unknown as EventTarget;
const inDialog = { closest: (selector: string) => (selector.includes("[role=dialog]") ? {} : null) } as unknown as EventTarget;

describe("undo keys", () => {
  it.each([
    [{ key: "z", ctrlKey: true }, "undo"],
    [{ key: "Z", metaKey: true }, "undo"],
    [{ key: "Z", ctrlKey: true, shiftKey: true }, "redo"],
    [{ key: "y", ctrlKey: true }, "redo"],
    [{ key: "Y", ctrlKey: true, shiftKey: true }, null],
    [{ key: "z" }, null],
    [{ key: "s", ctrlKey: true }, null],
    [{ key: "z", ctrlKey: true, target: inField }, null],
    [{ key: "y", ctrlKey: true, target: inDialog }, null],
  ])("%j asks for %s", (press, expected) => {
    expect(undoKey({ ctrlKey: false, metaKey: false, shiftKey: false, target: outside, ...press })).toBe(expected);
  });
});
