// The interface soak, run by the desktop start-up after the boot marks are sent and before the
// frame is drawn: the first account's register queried as often as the soak switch asks, then a
// report that ends the program. Without a soak it leaves one line in the performance log.

import { callNative } from "../../platform/bridge";
import { errorMessage } from "../../core/errorMessage";
import { listAccounts } from "../../core/accounts";
import type { Db } from "../../core/db";
import { sendBenchReport } from "./benchReport";
import { perfMark } from "../../platform/perfMarks";
import { soakIterations, soakRegister } from "./registerSoak";

const tickEvery = 200;

const logLine = (line: object) => callNative("perf_log", { line: JSON.stringify(line) }).catch(() => undefined);

/** Never rejects for a failing soak switch: that only leaves its line in the log. */
export async function runUiSoakIfRequested(db: Db): Promise<void> {
  let answer: unknown;
  try {
    answer = await callNative("soak_count");
  } catch (failure) {
    console.error("soak_count failed", failure);
    await logLine({ soak_error: errorMessage(failure) });
    return;
  }
  const count = soakIterations(answer);
  if (count === null) {
    await logLine({ soak_skip: true, raw: answer ?? null });
    return;
  }
  perfMark("soak_start");
  const [first] = await listAccounts(db);
  if (!first) return sendBenchReport("soak", { soak: 0, reason: "no accounts" });
  await soakRegister(db, first.id, count, tickEvery);
  perfMark("soak_end");
  await sendBenchReport("soak", { soak: count, accountId: first.id });
}
