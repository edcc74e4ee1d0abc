// The page benchmark on the host's one-shot QIF import, for a QIF file too large to reach the
// page: the host's own times copied beside the page's steps, the rows read back, then soaked.

import { callNative } from "../../platform/bridge";
import type { Db } from "../../core/db";
import type { CommitResult } from "../../import/staging";
import { netWorthStep, readBackSteps } from "./benchReads";
import { sendBenchReport } from "./benchReport";
import { runBenchSoak } from "./benchSoak";
import { type StepTimes, timedStep } from "./timedStep";

/** The answer of `import_qif_file`. */
interface QifImportResult {
  parse_ms: number | null;
  stage_ms: number | null;
  commit_ms: number | null;
  transactions: number;
  duplicates: number;
  /** Records of the file that became no row: without a date, or in a section the import does not read. */
  unread: number;
  account: string;
  commit: CommitResult;
}

export async function runHostImportBench(db: Db, path: string): Promise<void> {
  const ms: StepTimes = {};
  const result = await timedStep(ms, "import_qif_file", () => callNative<QifImportResult>("import_qif_file", { path }));
  ms.parse = result.parse_ms;
  ms.stage = result.stage_ms;
  ms.commit = result.commit_ms;
  for (const [phase, took] of result.commit.ms) ms[`commit_${phase}`] = took;
  const registerPageRows = await readBackSteps(db, ms);
  const reportPoints = await netWorthStep(db, ms);
  const soakOps = await runBenchSoak(db, ms);
  await sendBenchReport("bench", {
    file: path,
    fastPath: true,
    soakOps,
    imported: { transactions: result.transactions, account: result.account },
    registerPageRows,
    reportPoints,
    ms,
  });
}
