import { describe, expect, it } from "vitest";
import { safeFileName } from "./safeFileName";

describe("safeFileName", () => {
  it.each([
    ["Car/Boat loan-amortization.csv", "Car-Boat loan-amortization.csv"],
    ["a\\b\tc.csv", "a-b-c.csv"],
    ["Chase Visa.csv", "Chase Visa.csv"],
    ["  Ünïcode — ok.csv ", "Ünïcode — ok.csv"],
    ["..", "export"],
    ["", "export"],
  ])("%j is offered as %j", (name, safe) => {
    expect(safeFileName(name)).toBe(safe);
  });
});
