import { describe, expect, it } from "vitest";
import type { CsvMapping } from "./csvReader";
import { csvColumnField, csvParsedImport, csvTarget, csvTooWide, fileStem, mapCsvColumn } from "./csvStep";
import { parseCsv } from "../core/parseCsv";

const rows = parseCsv("Date,Description,Debit,Credit\n01/05/2024,Shop,12.50,\n01/06/2024,Pay,,100.00\n");
const base: CsvMapping = { date: 0, payee: 1, debit: 2, credit: 3, dateOrder: "MDY", hasHeader: true };

describe("the CSV step", () => {
  it.each([
    ["a checking account", [{ id: 1, type: "investment" }, { id: 2, type: "savings" }, { id: 3, type: "checking" }], 3],
    ["the first that is not an investment account", [{ id: 1, type: "investment" }, { id: 2, type: "credit" }], 2],
    ["a new account", [{ id: 1, type: "investment" }], null],
    ["a new account with no accounts at all", [], null],
  ] as const)("targets %s", (_, accounts, want) => {
    expect(csvTarget(accounts)).toBe(want);
  });

  it("reads debit and credit columns without an amount into an account named after the file", () => {
    const parsed = csvParsedImport(rows, base, "bank.export.csv");
    expect(parsed.accounts.map((a) => [a.name, a.txns.map((t) => t.amount)])).toEqual([["bank.export", [-1250, 10000]]]);
  });

  it.each([
    ["no amount, debit or credit column", { date: 0, payee: 1, dateOrder: "MDY", hasHeader: true }, "Choose an amount (or debit/credit) column"],
    ["the date column given to the payee", mapCsvColumn(base, 0, "payee"), "Choose a date column"],
  ] as const)("refuses %s", (_, mapping, message) => {
    expect(() => csvParsedImport(rows, mapping as CsvMapping, "bank.csv")).toThrow(message);
  });

  it.each([
    [200, null],
    [201, "This file has 201 columns, more than the 200 a bank's CSV export could have: check that it is the statement you meant to import."],
    [20000, "This file has 20,000 columns, more than the 200 a bank's CSV export could have: check that it is the statement you meant to import."],
  ])("refuses a file whose widest row has %i columns where its words say: %j", (columns, refusal) => {
    const wide = [["Date", "Amount"], ["01/05/2024", "1.00"], Array.from({ length: columns }, (_, i) => `c${i}`)];
    expect(csvTooWide(wide)).toBe(refusal);
  });

  it("maps a column to one field only, unmapping what pointed at it before", () => {
    const moved = mapCsvColumn(base, 1, "memo");
    expect(moved).toEqual({ date: 0, memo: 1, debit: 2, credit: 3, dateOrder: "MDY", hasHeader: true });
    expect([0, 1, 2, 4].map((c) => csvColumnField(moved, c))).toEqual(["date", "memo", "debit", undefined]);
    expect(mapCsvColumn(moved, 2, undefined)).toEqual({ date: 0, memo: 1, credit: 3, dateOrder: "MDY", hasHeader: true });
    expect(mapCsvColumn(moved, 3, "date")).toEqual({ date: 3, memo: 1, debit: 2, dateOrder: "MDY", hasHeader: true });
  });

  it.each([
    ["bank.csv", "bank"],
    ["a.b.csv", "a.b"],
    ["statement", "statement"],
  ])("names the account of %s %s", (name, stem) => {
    expect(fileStem(name)).toBe(stem);
  });
});
