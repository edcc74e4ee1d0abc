import { describe, expect, it } from "vitest";
import { gridLines, pointX, slotLeft, slotWidth } from "./chartFrame";
import { compactAmount } from "./compactAmount";
import { niceScale } from "./niceScale";

describe("niceScale", () => {
  it.each([
    [100_000, 0, [0, 25_000, 50_000, 75_000, 100_000]],
    [250_000, 0, [0, 100_000, 200_000, 300_000]],
    [123_456, -50_000, [-50_000, 0, 50_000, 100_000, 150_000]],
    [1, 0, [0, 0.25, 0.5, 0.75, 1]],
    [-30, -130, [-150, -125, -100, -75, -50, -25]],
  ])("max %d, min %d gives the ticks %j, the lowest on the plot's bottom and the highest on its top", (max, min, ticks) => {
    const scale = niceScale(max, min);
    expect(scale.ticks).toEqual(ticks);
    expect([scale.y(ticks[0]), scale.y(ticks[ticks.length - 1])]).toEqual([252, 12]);
  });
});

describe("compactAmount", () => {
  it.each([
    [75_000, "USD", "750"],
    [99_950, "USD", "1000"],
    [25_000_000, "USD", "250k"],
    [99_960_000, "USD", "1000k"],
    [246_000_000, "USD", "2.5M"],
    [115_000_000, "USD", "1.2M"],
    [-250_000, "USD", "-3k"],
    [-120_000, "USD", "-1k"],
    [1_500_000, "JPY", "1.5M"],
    [1_500_000, "KWD", "2k"],
    [0, "USD", "0"],
  ])("%d %s reads %s", (v, cur, label) => {
    expect(compactAmount(v, cur)).toBe(label);
  });
});

describe("the chart frame", () => {
  it("draws a labelled grid line at each tick of the scale", () => {
    expect(gridLines(niceScale(1), "USD")).toEqual(
      [0, 0.25, 0.5, 0.75, 1].map((value, i) => ({ value, y: 252 - 60 * i, label: "0", labelX: 50, labelY: 256 - 60 * i })),
    );
  });

  it("spreads points over the plot's width", () => {
    expect([0, 1, 2].map((i) => pointX(i, 3))).toEqual([56, 472, 888]);
    expect(pointX(0, 1)).toBe(56);
  });

  it("shares the plot's width out in equal slots, one for no items too", () => {
    expect([slotWidth(4), slotLeft(0, 4), slotLeft(3, 4)]).toEqual([208, 56, 680]);
    expect([slotWidth(0), slotLeft(0, 0)]).toEqual([832, 56]);
  });
});
