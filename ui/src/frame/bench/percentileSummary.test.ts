import { describe, expect, it } from "vitest";
import { percentileSummary } from "./percentileSummary";

describe("percentileSummary", () => {
  it("takes the ranks from the sorted samples, rounded to one decimal", () => {
    const samples = Array.from({ length: 20 }, (_, i) => 20 - i + 0.04);
    expect(percentileSummary(samples)).toEqual({ n: 20, p50: 10, p95: 19, max: 20 });
  });

  it("gives one sample for every rank", () => {
    expect(percentileSummary([12.35])).toEqual({ n: 1, p50: 12.4, p95: 12.4, max: 12.4 });
  });

  it("fails on no samples", () => {
    expect(() => percentileSummary([])).toThrow();
  });
});
