// The soak that ends the page benchmark's host and page roads: the register of the first account
// queried as often as the soak switch asks, timed as one step.

import { callNative } from "../../platform/bridge";
import { listAccounts } from "../../core/accounts";
import type { Db } from "../../core/db";
import { perfMark } from "../../platform/perfMarks";
import { soakIterations, soakRegister } from "./registerSoak";
import type { StepTimes } from "./timedStep";

const tickEvery = 500;

/** Gives the iterations run, or undefined when no soak was asked for (a failing switch asks for none) or there is no account. */
export async function runBenchSoak(db: Db, ms: StepTimes): Promise<number | undefined> {
  const count = soakIterations(await callNative("soak_count").catch(() => null));
  if (count === null) return undefined;
  const [first] = await listAccounts(db);
  if (!first) return undefined;
  perfMark("soak_start");
  const start = performance.now();
  await soakRegister(db, first.id, count, tickEvery);
  ms.soak = Math.round(performance.now() - start);
  ms.soakOps = count;
  perfMark("soak_end");
  return count;
}
