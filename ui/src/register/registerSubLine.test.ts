import { describe, expect, it } from "vitest";
import { accountTypes } from "../core/accounts";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { registerSubLine, type RegisterCounts } from "./registerSubLine";

const counts = (changes: Partial<RegisterCounts>): RegisterCounts => ({ type: "checking", count: 12, loaded: 12, filtering: false, ...changes });

describe("registerSubLine", () => {
  it.each([
    ["one transaction", { count: 1, loaded: 1 }, "Checking · 1 transaction"],
    ["grouped digits", { type: "credit", count: 12345, loaded: 2500 }, "Credit · 12,345 transactions (showing newest; filter to search all)"],
    ["a search under way", { filtering: true }, "Checking · 12 transactions · searching…"],
    ["a search the host stopped", { count: 9000, loaded: 2500, filtering: true, stopped: true }, "Checking · 9,000 transactions · the search stopped: matches among the newest 2,500 only"],
    ["one match", { filtering: true, matches: 1 }, "Checking · 12 transactions · 1 match"],
    ["more matches than shown", { count: 9000, loaded: 2500, filtering: true, matches: 3000 }, "Checking · 9,000 transactions · 3,000 matches (showing newest 2,500)"],
  ] as const)("%s", (_, changes, line) => {
    expect(registerSubLine(counts(changes))).toBe(line);
  });

  it("writes every account type as a word", () => {
    expect(accountTypes.map(accountTypeLabel)).toEqual(["Checking", "Savings", "Credit", "Cash", "Loan", "Investment", "Asset", "Liability"]);
  });
});
