import { describe, expect, it } from "vitest";
import { cleanServiceText } from "./cleanServiceText";

describe("cleanServiceText", () => {
  it.each([
    ["<b>ACME</b> Bank", "ACME Bank"],
    ['<img src=x onerror="alert(1)">Coffee', "Coffee"],
    ["a < b", "a < b"],
    ["tab\there\r\nnext\u0000line\u007f", "tab here next line"],
    ["  many    blanks\u00a0 ", "many blanks"],
    ["\u202eedirrevo LTR\u202c shop", "edirrevo LTR shop"],
    ["Caf\u200fé \u2066Bar\u2069\u061c\u200e \u202aA\u202bB\u202dC", "Café Bar ABC"],
    [null, ""],
    [undefined, ""],
    [42, "42"],
  ])("makes %j plain", (value, text) => {
    expect(cleanServiceText(value)).toBe(text);
  });

  it.each([
    ["plain letters", "x".repeat(400), "x".repeat(300)],
    ["an emoji across the cut", `${"x".repeat(299)}\u{1F600}tail`, "x".repeat(299)],
    ["an emoji just inside the cut", `${"x".repeat(298)}\u{1F600}tail`, `${"x".repeat(298)}\u{1F600}`],
  ])("keeps at most 300 units of %s, never half a character", (_, value, text) => {
    expect(cleanServiceText(value)).toBe(text);
  });
});
