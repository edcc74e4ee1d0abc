import { describe, expect, it } from "vitest";
import { leftOutLines } from "./stageLeftOut";
import type { LeftOutAccount, StageSummary } from "./staging";

const summary = (unsupported: number, left_out: LeftOutAccount[]) => ({ unsupported, left_out }) as StageSummary;

describe("what a staged import leaves out", () => {
  it.each<[string, StageSummary, string[]]>([
    ["nothing", summary(0, []), []],
    [
      "an investment account with transfers, and securities and prices",
      summary(5, [{ name: "Brokerage", investment: 2, rows: 2 }]),
      ["Brokerage: 2 investment records, and 2 entries that move money to or from it", "3 other investment, security and price records"],
    ],
    [
      "an investment account of one record and nothing else",
      summary(1, [{ name: "IRA", investment: 1, rows: 0 }]),
      ["IRA: 1 investment record"],
    ],
    ["investment records of no named account", summary(1, []), ["1 other investment, security or price record"]],
  ])("%s", (_, staged, lines) => {
    expect(leftOutLines(staged)).toEqual(lines);
  });
});
