// The page benchmark on the host's staged QIF import, as the large-file screen drives it: stage,
// page through, include and skip, commit, read back, then stage the same file again (every row a
// duplicate now) and discard it. No soak on this road.

import type { Db } from "../../core/db";
import { type StageSummary, staging } from "../../import/staging";
import { readBackSteps } from "./benchReads";
import { sendBenchReport } from "./benchReport";
import { type StepTimes, timedStep } from "./timedStep";

const pageSize = 200;

const counts = ({ total, new: fresh, duplicate, possible, counterpart }: StageSummary) => ({ total, new: fresh, duplicate, possible, counterpart });

export async function runStagedBench(db: Db, path: string): Promise<void> {
  const ms: StepTimes = {};
  const summary = await timedStep(ms, "stage_file", () => staging.stage(path, "MDY"));
  ms.stage_parse = summary.parse_ms;
  ms.stage_classify = summary.stage_ms;
  const firstPage = await timedStep(ms, "page_first", () => staging.page(0, pageSize, null));
  await timedStep(ms, "page_last", () => staging.page(Math.max(0, summary.total - pageSize), pageSize, null));
  await timedStep(ms, "page_filter_new_mid", () => staging.page(Math.floor(summary.new / 2), pageSize, "new"));
  const tenSeqs = firstPage.slice(0, 10).map((row) => row.seq);
  await timedStep(ms, "set_include_10", () => staging.setInclude(tenSeqs, null, false));
  await timedStep(ms, "set_include_status", () => staging.setInclude([], "possible", true));
  const committed = await timedStep(ms, "commit", () => staging.commit());
  for (const [phase, took] of committed.ms) ms[`commit_${phase}`] = took;
  ms.stage_plus_commit = (ms.stage_file ?? 0) + (ms.commit ?? 0);
  await readBackSteps(db, ms);
  const restaged = await timedStep(ms, "restage_all_duplicates", () => staging.stage(path, "MDY"));
  await timedStep(ms, "page_first_duplicates", () => staging.page(0, pageSize, "duplicate"));
  await staging.discard();
  await sendBenchReport("bench", {
    file: path,
    staged: true,
    summary: counts(summary),
    committed: committed.transactions,
    counterparts: committed.counterparts,
    skipped: committed.skipped,
    restage: counts(restaged),
    ms,
  });
}
