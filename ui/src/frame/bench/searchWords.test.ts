import { describe, expect, it } from "vitest";
import { searchWords } from "./searchWords";

describe("search words", () => {
  it.each([
    ["a seeded register", "01/02/2020Payee12Category 3-12.00Payee7Category 1", ["Payee7"]],
    ["the demonstration books", "01/02/2025SafewayGroceries-54.20", ["Safeway", "Shell", "Amazon", "Netflix", "Costco"]],
    ["a payee that only begins so", "PayeesRUsGroceries", ["Safeway", "Shell", "Amazon", "Netflix", "Costco"]],
  ])("on %s", (_, text, words) => {
    expect(searchWords(text)).toEqual(words);
  });
});
