import { describe, expect, it } from "vitest";
import { keyName } from "./keyName";

describe("keyName", () => {
  it.each([
    ["Shift+Tab as WebKitGTK reports it", { key: "Unidentified", code: "Tab" }, "Tab"],
    ["Tab", { key: "Tab", code: "Tab" }, "Tab"],
    ["an unnamed Enter of the number pad", { key: "Unidentified", code: "NumpadEnter" }, "Enter"],
    ["an unnamed Escape", { key: "", code: "Escape" }, "Escape"],
    ["an unnamed arrow", { key: "Unidentified", code: "ArrowDown" }, "ArrowDown"],
    ["Ctrl+Z on a German layout, where Z sits in the place of Y", { key: "z", code: "KeyY" }, "z"],
    ["\"+\" typed with Shift", { key: "+", code: "Equal" }, "+"],
    ["an unnamed letter, whose place differs by layout", { key: "Unidentified", code: "KeyZ" }, "Unidentified"],
    ["a synthetic event without a place", { key: "Enter" }, "Enter"],
  ])("%s", (_, event, name) => {
    expect(keyName(event)).toBe(name);
  });
});
