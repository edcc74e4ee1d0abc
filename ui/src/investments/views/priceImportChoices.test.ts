import { describe, expect, it } from "vitest";
import type { PricePreview } from "../priceStore";
import { importButtonText, importCount, importMapping, importToast, rowChoice, warningsLine } from "./priceImportChoices";

const row = (symbol: string, securityId: number | null, count: number): PricePreview => ({
  symbol,
  securityId,
  name: null,
  count,
  first: "2024-01-02",
  last: "2024-01-03",
  lastPrice: 1,
  replaces: 0,
});

const rows = [row("", null, 2), row("BOND", null, 1), row("VTI", 1, 3), row("XYZ", null, 4)];

describe("price file choices", () => {
  it("takes the user's choice, else the file's security for the empty symbol, else the matched security", () => {
    const choices = new Map([
      ["BOND", "2"],
      ["VTI", "skip"],
    ]);
    expect(rows.map((r) => rowChoice(r, choices, "5"))).toEqual(["5", "2", "skip", ""]);
    expect(rows.map((r) => rowChoice(r, new Map(), ""))).toEqual(["", "", "1", ""]);
  });

  it("counts and maps only the symbols that go to a security; skipped ones map to null, unchosen ones are left out", () => {
    const choices = new Map([
      ["BOND", "2"],
      ["XYZ", "skip"],
    ]);
    expect(importCount(rows, choices, "")).toBe(4);
    expect(importMapping(rows, choices, "")).toEqual({ BOND: 2, VTI: 1, XYZ: null });
    expect(importCount(rows, choices, "5")).toBe(6);
    expect(importMapping(rows, choices, "5")).toEqual({ "": 5, BOND: 2, VTI: 1, XYZ: null });
    expect([importButtonText(0), importButtonText(1), importButtonText(1200)]).toEqual(["Import prices", "Import 1 price", "Import 1,200 prices"]);
  });

  it("reports what was saved, the symbols without a security and the skipped rows", () => {
    expect(importToast({ saved: 1, unknown: [] }, 0)).toBe("Saved 1 price");
    expect(importToast({ saved: 0, unknown: ["(no symbol)", "ZZZ"] }, 2)).toBe("Saved 0 prices · no security with symbol (no symbol), ZZZ · 2 rows skipped");
    const warnings = ["Row 2 skipped: a", "Row 3 skipped: b", "Row 4 skipped: c", "Row 5 skipped: d", "Row 6 skipped: e"];
    expect(warningsLine(warnings)).toBe("Row 2 skipped: a · Row 3 skipped: b · Row 4 skipped: c · and 2 more");
    expect(warningsLine(warnings.slice(0, 3))).toBe("Row 2 skipped: a · Row 3 skipped: b · Row 4 skipped: c");
  });
});
