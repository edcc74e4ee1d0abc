import { describe, expect, it } from "vitest";
import { plainDecimal } from "./plainDecimal";

describe("plainDecimal", () => {
  it.each([
    [9.5e-7, "0.00000095"],
    [1e-7, "0.0000001"],
    [-1.25e-10, "-0.000000000125"],
    [1e21, "1000000000000000000000"],
    [1.5e22, "15000000000000000000000"],
    [-2.5e21, "-2500000000000000000000"],
    [185.25, "185.25"],
    [0.30000000000000004, "0.30000000000000004"],
    [0, "0"],
  ])("writes %d as %s, which reads back to the same number", (value, text) => {
    expect(plainDecimal(value)).toBe(text);
    expect(Number(text)).toBe(value);
  });
});
