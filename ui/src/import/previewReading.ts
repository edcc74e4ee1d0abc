// The preview as the import view keeps it: read from the books as they stand and stamped, so that
// it can be read again when they change and never committed against books it was not read from.
// An account the preview went to may be gone by then (an undo removed the account an earlier
// import made): that account of the file is matched again, as in a file read afresh.

import { listAccounts } from "../core/accounts";
import { type BooksRead, ensureBooksUnchanged, readBooks } from "../core/booksRead";
import type { Db } from "../core/db";
import { recordBankSync } from "./bankSync/bankSync";
import { commitImportPreview, type ImportCounts } from "./commitImport";
import { type ImportPreview, matchImportAccounts, previewImport, type PreviewProgress } from "./importPreview";
import type { ParsedImport } from "./parsedImport";

export type ReadPreview = BooksRead<ImportPreview>;

/**
 * The preview of `parsed` into the given targets (null: a new account), else into the matched ones;
 * `currencies`: the one chosen for each account that goes to a new account; `progress` is told how
 * far the reading is.
 */
export function readPreview(
  db: Db,
  parsed: ParsedImport,
  targets?: readonly (number | null)[],
  currencies?: readonly (string | undefined)[],
  progress?: PreviewProgress,
): Promise<ReadPreview> {
  return readBooks(db, async () => previewImport(db, parsed, await standingTargets(db, parsed, targets), currencies, progress));
}

async function standingTargets(db: Db, parsed: ParsedImport, targets?: readonly (number | null)[]): Promise<(number | null)[]> {
  const matched = await matchImportAccounts(db, parsed);
  if (!targets) return matched;
  const existing = new Set((await listAccounts(db)).map((a) => a.id));
  return targets.map((id, i) => (id === null || existing.has(id) ? id : matched[i]));
}

/**
 * Writes what the preview keeps as one labelled change ("Bank sync" for a bank download, recording
 * its time). `before` runs first in that change: the checks and questions the import passes before
 * anything is written; what it throws writes nothing. Fails with BooksChanged, writing nothing, when
 * the books changed since the preview was read: also a change queued before this one and not yet
 * made when Import was pressed.
 */
export function commitReadPreview(db: Db, { value: preview, readAt }: ReadPreview, before?: (t: Db) => Promise<void>): Promise<ImportCounts> {
  const label = preview.parsed.format === "bank-sync" ? "Bank sync" : "Import";
  return db.tx(async (t) => {
    ensureBooksUnchanged(t, readAt);
    await before?.(t);
    const counts = await commitImportPreview(t, preview);
    await recordBankSync(t, preview.parsed);
    return counts;
  }, label);
}
