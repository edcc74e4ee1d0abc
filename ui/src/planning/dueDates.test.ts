import { describe, expect, it } from "vitest";
import { everyLabel, nextDueDate, type BillFreq } from "./dueDates";

describe("nextDueDate", () => {
  it.each<[string, BillFreq, number | null, number | null, string]>([
    ["2026-01-31", "monthly", 1, null, "2026-02-28"],
    ["2026-02-28", "monthly", 1, null, "2026-03-28"],
    ["2026-02-28", "monthly", 1, 31, "2026-03-31"],
    ["2024-01-31", "monthly", 1, 31, "2024-02-29"],
    ["2024-02-29", "yearly", 1, null, "2025-02-28"],
    ["2027-02-28", "yearly", 1, 29, "2028-02-29"],
    ["2026-01-15", "quarterly", 2, null, "2026-07-15"],
    ["2026-11-30", "quarterly", 1, 31, "2027-02-28"],
    ["2026-12-29", "biweekly", 1, null, "2027-01-12"],
    ["2024-02-22", "biweekly", 1, 31, "2024-03-07"],
    ["2026-12-29", "weekly", 3, null, "2027-01-19"],
    ["2026-03-10", "monthly", 0, null, "2026-04-10"],
    ["2026-03-10", "monthly", null, null, "2026-04-10"],
    ["2026-12-10", "monthly", 12, null, "2027-12-10"],
  ])("%s %s every %s day %s gives %s", (date, freq, every, day, next) => {
    expect(nextDueDate(date, freq, every, day)).toBe(next);
  });
});

describe("everyLabel", () => {
  it.each<[BillFreq, number | null, string]>([
    ["monthly", 1, "monthly"],
    ["monthly", null, "monthly"],
    ["biweekly", 2, "every 4 weeks"],
    ["biweekly", 3, "every 6 weeks"],
    ["quarterly", 2, "every 6 months"],
    ["monthly", 12, "every 12 months"],
    ["yearly", 3, "every 3 years"],
  ])("%s every %s is %s", (freq, every, label) => {
    expect(everyLabel(freq, every)).toBe(label);
  });
});
