// The pages' figures are read in few rounds to the host: in the desktop program each round costs
// the frames between the page and the host.
import initSqlJs from "sql.js";
import { describe, expect, it } from "vitest";
import type { Db } from "../core/db";
import { openDb } from "../core/openDb";
import { hostRulesDriver, roundCountingDriver } from "../platform/testSupport";
import { budgetReport } from "./budgetReport";
import { budgetYear } from "./budgetYear";
import { loadReportFigures } from "./views/reports/loadReportFigures";

const reads: [string, (db: Db) => Promise<unknown>, number][] = [
  ["the budget's year", (db) => budgetYear(db, "2024"), 2],
  ["the budget's month", (db) => budgetReport(db, "2024-03-01", "2024-03-31"), 2],
  ["the spending report", (db) => loadReportFigures(db, "2024-01-01", "2024-12-31"), 2],
];

describe("rounds to the host of a page's figures", () => {
  it.each(reads)("%s", async (_, read, rounds) => {
    const driver = roundCountingDriver(hostRulesDriver(new (await initSqlJs()).Database()));
    const db = await openDb(driver);
    const before = driver.rounds;
    await read(db);
    expect(driver.rounds - before).toBe(rounds);
  });
});
