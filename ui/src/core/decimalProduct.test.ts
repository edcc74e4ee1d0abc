import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { productToMinor } from "./decimalProduct";

describe("productToMinor", () => {
  it.each([
    [5.1, 450.25, "USD", 229628],
    [3, 1.005, "USD", 302],
    [1.005, 3, "USD", 302],
    [0.1, 0.3, "USD", 3],
    [10, 12.5, "USD", 12500],
    [2.5, 1, "JPY", 3],
    [-2.5, 1, "JPY", -2],
    [-2.6, 1, "JPY", -3],
    [-5.1, 450.25, "USD", -229627],
    [0.0005, 1, "BHD", 1],
    [1234.5678, 0.001, "USD", 123],
    [1e21, 2, "USD", 2e23],
    [0, 450.25, "USD", 0],
    [-0, 1, "USD", 0],
    [NaN, 1, "USD", NaN],
    [1, Infinity, "USD", NaN],
  ])("%d × %d in %s is %d minor units", (a, b, currency, minor) => {
    expect(productToMinor(a, b, currency)).toBe(minor);
  });

  it("agrees with the decimal product rounded by hand for every pair of cents and hundredths of a share", () => {
    fc.assert(
      fc.property(fc.integer({ min: -10_000_000, max: 10_000_000 }), fc.integer({ min: 0, max: 10_000_000 }), (shares, cents) => {
        // Hundredths of shares × cents is the product in ten-thousandths of a dollar; halves go up.
        const exact = shares * cents;
        const hand = Math.floor((exact + 50) / 100);
        expect(productToMinor(shares / 100, cents / 100)).toBe(hand + 0);
      }),
    );
  });
});
