// The page benchmark on the page's own import road: the file parsed, previewed and committed as one
// "Import" change, read back, previewed again (every entry a duplicate now), reported on, undone
// when small enough, then soaked.

import { listAccounts } from "../../core/accounts";
import type { Db } from "../../core/db";
import { undoLast } from "../../core/undo";
import { commitImportPreview } from "../../import/commitImport";
import { matchImportAccounts, previewImport } from "../../import/importPreview";
import type { ParsedImport } from "../../import/parsedImport";
import { readBenchFile } from "./benchFile";
import { netWorthStep, readBackSteps } from "./benchReads";
import { sendBenchReport } from "./benchReport";
import { runBenchSoak } from "./benchSoak";
import { type StepTimes, timedStep } from "./timedStep";

/** Imports of this many entries or more are not undone. */
const undoBelow = 10_000;

async function preview(db: Db, parsed: ParsedImport) {
  return previewImport(db, parsed, await matchImportAccounts(db, parsed));
}

export async function runPageImportBench(db: Db, path: string, text: string): Promise<void> {
  const ms: StepTimes = {};
  const parsed = await timedStep(ms, "parse", () => readBenchFile(db, path, text));
  const first = await timedStep(ms, "preview", () => preview(db, parsed));
  const imported = await timedStep(ms, "commit", () => db.tx((t) => commitImportPreview(t, first), "Import"));
  const registerPageRows = await readBackSteps(db, ms);
  const duplicatesOnReimport = await timedStep(ms, "re-preview (all duplicates)", async () => {
    const again = await preview(db, parsed);
    return again.accounts.reduce((n, a) => n + [...a.txns, ...a.inv].filter((entry) => !entry.include).length, 0);
  });
  const balances = Object.fromEntries((await listAccounts(db)).map((a) => [a.name, a.balance]));
  const reportPoints = await netWorthStep(db, ms);
  let undone: string | null = null;
  let accountsAfterUndo: number | null = null;
  if (imported.transactions + imported.investments < undoBelow) {
    await timedStep(ms, "undo import", async () => {
      undone = await undoLast(db);
      accountsAfterUndo = (await listAccounts(db)).length;
    });
  } else {
    ms["undo import"] = -1;
  }
  const soakOps = await runBenchSoak(db, ms);
  const { accountsCreated, transactions, investments, skipped, accountIds } = imported;
  await sendBenchReport("bench", {
    file: path,
    // The report's counts keep their own shape; what lists a file adds is the result page's.
    imported: { accountsCreated, transactions, investments, skipped, accountIds },
    soakOps,
    registerPageRows,
    duplicatesOnReimport,
    balances,
    warnings: parsed.warnings,
    undone,
    accountsAfterUndo,
    reportPoints,
    ms,
  });
}
