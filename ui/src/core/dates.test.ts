import { describe, expect, it } from "vitest";
import { addDays, addMonths, daysBetween, isLongTerm, monthEnd, parseDate, parseTypedDate, type DateOrder } from "./dates";

describe("parseDate", () => {
  it.each([
    ["01/15/2024", "MDY", "2024-01-15"],
    ["15.01.2024", "DMY", "2024-01-15"],
    ["1/15'24", "MDY", "2024-01-15"],
    ["2024/1/5", "DMY", "2024-01-05"],
    ["2024/1/5", "MDY", "2024-01-05"],
    ["24/01/15", "YMD", "2024-01-15"],
    [" 1 / 2 / 49 ", "MDY", "2049-01-02"],
    ["1/2/50", "MDY", "1950-01-02"],
    ["2024-01-15T10:30", "MDY", "2024-01-15"],
    ["20240115T093000", "DMY", "2024-01-15"],
    ["2/29/2024", "MDY", "2024-02-29"],
    ["2/29/2023", "MDY", null],
    ["2/30/2024", "MDY", null],
    ["13/01/2024", "MDY", null],
    ["2024-13-01", "DMY", null],
    ["0050-01-01", "MDY", null],
    ["1/2/050", "MDY", null],
    ["1/2/202", "MDY", "0202-01-02"],
    ["201.2.3", "YMD", "0201-02-03"],
    ["Jan 5 2024", "MDY", null],
  ] as const)("%j (%s) gives %s", (text, order, iso) => {
    expect(parseDate(text, order as DateOrder)).toBe(iso);
  });
});

describe("parseTypedDate", () => {
  it.each([
    ["2024-03-12", "2024-03-12"],
    [" 20240312 ", "2024-03-12"],
    ["3/12/24", "2024-03-12"],
    ["2026-12-1212", null],
    ["2024-01-15T10:30", null],
    ["2024-03-12x", null],
    ["3/12/24 ok", null],
  ])("%j gives %s", (text, iso) => {
    expect(parseTypedDate(text)).toBe(iso);
  });
});

describe("date arithmetic", () => {
  it.each([
    ["2024-01-31", 1, "2024-02-29"],
    ["2023-01-31", 1, "2023-02-28"],
    ["2024-03-31", -1, "2024-02-29"],
    ["2024-12-15", 1, "2025-01-15"],
    ["2025-01-15", -1, "2024-12-15"],
    ["2024-01-10", -25, "2021-12-10"],
  ] as const)("addMonths(%s, %i) = %s", (date, n, out) => {
    expect(addMonths(date, n)).toBe(out);
  });

  it.each([
    ["2024-02-28", 1, "2024-02-29"],
    ["2024-12-31", 1, "2025-01-01"],
    ["2024-03-31", -31, "2024-02-29"],
  ] as const)("addDays(%s, %i) = %s", (date, n, out) => {
    expect(addDays(date, n)).toBe(out);
  });

  it("finds month ends and whole day counts", () => {
    expect(["2024-02-01", "2024-02-15", "2024-02-29"].map(monthEnd)).toEqual(Array(3).fill("2024-02-29"));
    expect(monthEnd("2023-12-05")).toBe("2023-12-31");
    expect(daysBetween("2024-03-01", "2024-02-28")).toBe(-2);
    expect(daysBetween("2024-03-09", "2024-03-11")).toBe(2);
    expect(() => addDays("15/01/2024", 1)).toThrow();
  });

  it.each([
    ["2023-05-10", "2024-05-10", false],
    ["2023-05-10", "2024-05-11", true],
    ["2024-02-29", "2025-03-01", false],
    ["2024-02-29", "2025-03-02", true],
  ] as const)("isLongTerm(%s, %s) = %s", (acquired, sold, long) => {
    expect(isLongTerm(acquired, sold)).toBe(long);
  });
});
