// What every import road of the page benchmark reads back once the rows are in: the accounts and
// the first account's register page, and the net worth by month over the whole history.

import { listAccounts } from "../../core/accounts";
import type { Db } from "../../core/db";
import { registerRows } from "../../core/register";
import { netWorthByMonth } from "../../planning/reportFigures";
import { ensureBalanceSnapshots } from "../../core/snapshots";
import { type StepTimes, timedStep } from "./timedStep";

const registerPage = 500;

/** The steps "listAccounts" and "registerPage"; gives the register rows read (none without an account). */
export async function readBackSteps(db: Db, ms: StepTimes): Promise<number> {
  const [first] = await timedStep(ms, "listAccounts", () => listAccounts(db));
  const rows = await timedStep(ms, "registerPage", async () => (first ? registerRows(db, first.id, { limit: registerPage }) : []));
  return rows.length;
}

/** The step "reports/netWorth": the month-end snapshots up to 2030, then the net worth of every month since 1990; gives the points. */
export async function netWorthStep(db: Db, ms: StepTimes): Promise<number> {
  const points = await timedStep(ms, "reports/netWorth", async () => {
    await ensureBalanceSnapshots(db, "2030-12-31");
    return netWorthByMonth(db, "1990-01-01", "2030-12-31");
  });
  return points.length;
}
