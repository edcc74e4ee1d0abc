import { describe, expect, it } from "vitest";
import type { DateOrder } from "../core/dates";
import { betterQifDateOrder } from "./qifDateOrder";

const qif = (...dates: string[]) => `!Type:Cat\nNFood\nDDaily shopping\n^\n!Type:Bank\n${dates.map((d) => `D${d}\nT-1.00\n^`).join("\n")}\n`;

describe("betterQifDateOrder", () => {
  it.each<[string, string, DateOrder, DateOrder | null]>([
    ["a day-first file read month first", qif("05/04/2025", "13/04/2025"), "MDY", "DMY"],
    ["a day-first file read day first", qif("05/04/2025", "13/04/2025"), "DMY", null],
    ["a month-first file read day first", qif("04/05/2025", "4/13'25"), "DMY", "MDY"],
    ["a month-first file read month first", qif("04/05/2025", "4/13'25"), "MDY", null],
    ["a file whose dates fit no one order", qif("13/04/2025", "04/13/2025"), "MDY", null],
    ["a file of dates that fit both orders", qif("05/04/2025", "06/04/2025"), "MDY", null],
    ["a file without dates", "!Type:Cat\nNFood\n^\n", "MDY", null],
  ])("for %s gives the order that reads all", (_, text, chosen, better) => {
    expect(betterQifDateOrder(text, chosen)).toBe(better);
  });
});
