import { describe, expect, it } from "vitest";
import { cleanServiceText } from "./cleanServiceText";

describe("cleanServiceText", () => {
  it.each([
    ["<b>ACME</b> Bank", "ACME Bank"],
    ['<img src=x onerror="alert(1)">Coffee', "Coffee"],
    ["a < b", "a < b"],
    ["tab\there\r\nnext\u0000line\u007f", "tab here next line"],
    ["  many    blanks\u00a0 ", "many blanks"],
    [null, ""],
    [undefined, ""],
    [42, "42"],
  ])("makes %j plain", (value, text) => {
    expect(cleanServiceText(value)).toBe(text);
  });

  it("keeps at most 300 characters", () => {
    expect(cleanServiceText("x".repeat(400))).toBe("x".repeat(300));
  });
});
