import { describe, expect, it } from "vitest";
import { readRate } from "./rateEntry";

describe("readRate", () => {
  it.each([
    ["abc", "Exchange rate: “abc” is not a number"],
    ["1.2.3", "Exchange rate: “1.2.3” is not a number"],
    ["1e999", "Exchange rate: “1e999” is not a number"],
    ["", "Exchange rate must be positive"],
    ["-2", "Exchange rate must be positive"],
  ])("refuses %j with %j", (typed, message) => {
    expect(() => readRate(typed)).toThrow(message);
  });

  it.each([
    [" 1.08 ", 1.08, false],
    ["150", 150, false],
    ["1e20", 1e20, true],
    ["0.000001", 0.000001, true],
  ])("reads %j as %d, asking first: %j", (typed, rate, unlikely) => {
    expect(readRate(typed)).toEqual({ rate, unlikely });
  });
});
