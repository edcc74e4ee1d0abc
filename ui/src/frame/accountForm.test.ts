import { describe, expect, it } from "vitest";
import { readAccountForm, type AccountForm } from "./accountForm";

const form = (changes: Partial<AccountForm>): AccountForm => ({
  name: "Visa", type: "checking", balance: "", date: "2024-03-01", currency: "USD", ...changes,
});

describe("readAccountForm", () => {
  it.each([
    ["an amount owed typed positive", { type: "credit", balance: "250" }, -25000],
    ["an amount owed typed negative", { type: "credit", balance: "-250" }, -25000],
    ["an asset balance keeps its sign", { type: "savings", balance: "-12.5" }, -1250],
    ["an empty balance opens nothing", { balance: "  " }, 0],
    ["yen in whole units", { balance: "1,500", currency: "JPY" }, 1500],
  ] as const)("%s", (_name, changes, openingBalance) => {
    expect(readAccountForm(form(changes)).openingBalance).toBe(openingBalance);
  });

  it.each([
    ["a blank name", { name: "   " }, "Name is required"],
    ["an unreadable balance", { balance: "12,x" }, "“12,x” is not an amount"],
    ["an unreadable date with a balance", { balance: "10", date: "13/45/2024" }, "Enter a valid “As of” date"],
  ] as const)("refuses %s", (_name, changes, message) => {
    expect(() => readAccountForm(form(changes))).toThrow(message);
  });

  it("reads the date month first", () => {
    expect(readAccountForm(form({ balance: "1", date: "3/4/2024" })).openingDate).toBe("2024-03-04");
  });
});
