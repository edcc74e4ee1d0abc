import { describe, expect, it } from "vitest";
import { forecastChartShape } from "./forecastChartShape";

const days = (totals: number[]) => totals.map((total, i) => ({ date: `2026-03-${String(10 + i).padStart(2, "0")}`, total }));

describe("the forecast chart's shape", () => {
  it("draws nothing for fewer than two days", () => {
    expect(forecastChartShape(days([500]), { date: "2026-03-10", v: 500 })).toBeNull();
  });

  it("spans the scale from below zero to the highest total and marks the lowest point", () => {
    const shape = forecastChartShape(days([100_000, -50_000, 123_456]), { date: "2026-03-11", v: -50_000 })!;
    expect(shape.scale.ticks).toEqual([-50_000, 0, 50_000, 100_000, 150_000]);
    expect(shape.zeroY).toBe(192);
    // x 56, 472, 888; 150,000 is the top (y 12) and -50,000 the bottom (y 252).
    expect(shape.line).toBe("56.0,72.0 472.0,252.0 888.0,43.9");
    expect(shape.low).toEqual({ x: 472, y: 252 });
    expect(shape.labels.map((l) => l.text)).toEqual(["03-10", "03-11", "03-12"]);
  });

  it("labels every k-th day, k the count over eight rounded up, starting with the first", () => {
    const shape = forecastChartShape(days(Array<number>(20).fill(0)), { date: "2026-03-10", v: 0 })!;
    expect(shape.scale.ticks).toEqual([0, 0.25, 0.5, 0.75, 1]);
    expect(shape.labels.map((l) => l.text)).toEqual(["03-10", "03-13", "03-16", "03-19", "03-22", "03-25", "03-28"]);
  });
});
