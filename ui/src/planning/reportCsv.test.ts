import { describe, expect, it } from "vitest";
import { categoryCsv, incomeExpenseCsv, netWorthCsv } from "./reportCsv";

describe("report exports", () => {
  it("writes categories in tree order with their level", () => {
    const rows = [
      { id: 1, path: "Food", depth: 0, amount: 0, total: 12345 },
      { id: 2, path: "Food:Dining, take-away", depth: 1, amount: 12345, total: 12345 },
      { id: 3, path: "=cmd|' /C calc'!A0", depth: 0, amount: -5, total: -5 },
    ];
    expect(categoryCsv(rows, "EUR")).toBe(
      "Category,Level,Own (EUR),Total incl. subcategories (EUR)\r\n" +
        "Food,0,0.00,123.45\r\n" +
        '"Food:Dining, take-away",1,123.45,123.45\r\n' +
        "'=cmd|' /C calc'!A0,0,-0.05,-0.05\r\n",
    );
  });

  it("computes each month's net from its income and expense", () => {
    expect(incomeExpenseCsv([{ month: "2026-01", income: 100000, expense: 125050 }], "USD")).toBe(
      "Month,Income (USD),Expense (USD),Net (USD)\r\n2026-01,1000.00,1250.50,-250.50\r\n",
    );
  });

  it("writes the net worth as the record gives it, in the currency's digits", () => {
    expect(netWorthCsv([{ date: "2026-01-31", assets: 1500, liabilities: 700, net: 800 }], "JPY")).toBe(
      "Date,Assets (JPY),Liabilities (JPY),Net worth (JPY)\r\n2026-01-31,1500,700,800\r\n",
    );
    expect(netWorthCsv([], "KWD")).toBe("Date,Assets (KWD),Liabilities (KWD),Net worth (KWD)\r\n");
  });
});
