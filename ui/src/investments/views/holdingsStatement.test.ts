import { describe, expect, it } from "vitest";
import { adjustmentNotice, blankStatement, statementPositions, statementProblem } from "./holdingsStatement";

const held = [
  { security: "Total Market", symbol: "VTI", qty: 10 },
  { security: "Bonds", symbol: "BND", qty: 3 },
  { security: "Bonds", symbol: "BNDX", qty: 2 },
];

describe("the typed statement", () => {
  it("is the holdings themselves until something is typed", () => {
    expect(statementPositions(held, blankStatement)).toEqual(held);
  });

  it("takes typed shares by security name, an emptied or unreadable input as 0, and a typed extra symbol in upper case", () => {
    const typed = { shares: new Map([["Total Market", ""], ["Bonds", "4.5"]]), extraSymbol: " new ", extraShares: "7" };
    expect(statementPositions(held, typed)).toEqual([
      { security: "Total Market", symbol: "VTI", qty: 0 },
      { security: "Bonds", symbol: "BND", qty: 4.5 },
      { security: "Bonds", symbol: "BNDX", qty: 4.5 },
      { security: "NEW", symbol: "NEW", qty: 7 },
    ]);
    expect(statementPositions(held, { ...typed, extraShares: "0" })).toHaveLength(3);
    expect(statementPositions(held, { ...typed, extraSymbol: " ", extraShares: "7" })).toHaveLength(3);
  });

  it.each<[string, Partial<typeof blankStatement>, string | null]>([
    ["nothing typed", {}, null],
    ["shares with a decimal comma, an emptied input", { shares: new Map([["Total Market", "0,125"], ["Bonds", " "]]) }, null],
    ["commas that are neither thousands nor decimals", { shares: new Map([["Total Market", "0,50,5"]]) }, "Statement shares VTI: “0,50,5” is not a number"],
    ["words in the extra position's shares", { extraSymbol: "new", extraShares: " ten " }, "Other symbol's shares: “ten” is not a number"],
  ])("refuses typed shares that are no number in words: %s", (_, typed, problem) => {
    expect(statementProblem(held, { ...blankStatement, ...typed })).toBe(problem);
  });

  it("counts the adjustments it added", () => {
    expect([adjustmentNotice(1), adjustmentNotice(3)]).toEqual(["Added 1 adjustment", "Added 3 adjustments"]);
  });
});
