import { describe, expect, it } from "vitest";
import type { OtherSide } from "../core/deletionEffects";
import { deleteQuestionText } from "./deleteQuestionText";

const side = (changes: Partial<OtherSide>): OtherSide => ({
  account: "Savings",
  currency: "USD",
  date: "2024-03-01",
  payee: "Move",
  amount: 10000,
  removed: 10000,
  left: null,
  ...changes,
});

// A split of 300.00 in Checking: 200.00 to Savings and 100.00 for food.
const checkingSplit = side({ account: "Checking", date: "2024-03-03", payee: "Market", amount: -30000, removed: -20000, left: -10000 });

describe("the delete question", () => {
  it.each<[string, OtherSide[], boolean, string]>([
    ["no transfer", [], false, "No other transaction changes."],
    ["a plain transfer", [side({})], false, "The other side of its transfer, $100.00 in Savings, is deleted too."],
    ["a transfer to another currency", [side({ account: "Euro", currency: "EUR", amount: 9000 })], false, "The other side of its transfer, €90.00 in Euro, is deleted too."],
    [
      "a split with two transfer lines",
      [side({}), side({ account: "Visa", amount: 2550 })],
      false,
      "The other sides of its transfers are deleted too: $100.00 in Savings and $25.50 in Visa.",
    ],
    [
      "the transfer line of a split, from the other account",
      [checkingSplit],
      false,
      "In Checking, the split transaction of 2024-03-03 (Market) keeps its other lines: only its transfer line of -$200.00 goes, and it becomes -$100.00 instead of -$300.00.",
    ],
    [
      "both kinds at once, without a payee",
      [side({}), { ...checkingSplit, payee: null }],
      false,
      "The other side of its transfer, $100.00 in Savings, is deleted too. In Checking, the split transaction of 2024-03-03 keeps its other lines: only its transfer line of -$200.00 goes, and it becomes -$100.00 instead of -$300.00.",
    ],
    ["an investment's cash side", [], true, "It is the cash side of an investment entry, which is deleted too."],
  ])("%s", (_, sides, investmentEntry, text) => {
    expect(deleteQuestionText({ sides, investmentEntry })).toBe(text);
  });
});
