import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { currencyDigits } from "../core/money";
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
    [99_950, "USD", "999.5"],
    [50, "USD", "0.5"],
    [25_000_000, "USD", "250k"],
    [250_000, "USD", "2.5k"],
    [750_000, "USD", "7.5k"],
    [1_250_000, "USD", "12.5k"],
    [99_960_000, "USD", "999.6k"],
    [100_000_000, "USD", "1.0M"],
    [125_000_000, "USD", "1.25M"],
    [250_000_000, "USD", "2.5M"],
    [-250_000, "USD", "-2.5k"],
    [-120_000, "USD", "-1.2k"],
    [1_500_000, "JPY", "1.5M"],
    [2_500, "JPY", "2.5k"],
    [1_500_000, "KWD", "1.5k"],
    [0, "USD", "0"],
    [-0.75, "USD", "0"],
  ])("%d %s reads %s", (v, cur, label) => {
    expect(compactAmount(v, cur)).toBe(label);
  });

  // The label read back: its number times its unit, in minor units of the currency.
  const labelValue = (label: string, cur: string) => {
    const [, number, suffix] = /^(-?[\d.]+)([kM]?)$/.exec(label)!;
    return Math.round(Number(number) * { "": 1, k: 1e3, M: 1e6 }[suffix]! * 10 ** currencyDigits(cur));
  };

  it("names the value of every grid line of every scale", () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 1, max: 1e13 }),
        fc.integer({ min: -1e13, max: 0 }),
        fc.constantFrom("USD", "JPY", "KWD"),
        (max, min, cur) => {
          for (const line of gridLines(niceScale(max, min), cur)) expect(labelValue(line.label, cur)).toBe(Math.trunc(line.value) || 0);
        },
      ),
      { examples: [[1, -1, "USD"]] },
    );
  });
});

describe("the chart frame", () => {
  it("draws a labelled grid line at each tick of the scale", () => {
    expect(gridLines(niceScale(1), "USD")).toEqual(
      [0, 0.25, 0.5, 0.75, 1].map((value, i) => ({ value, y: 252 - 60 * i, label: value < 1 ? "0" : "0.01", labelX: 50, labelY: 256 - 60 * i })),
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
