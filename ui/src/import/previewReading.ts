// The preview as the import view keeps it: read from the books as they stand and stamped, so that
// it can be read again when they change and never committed against books it was not read from.
// An account the preview went to may be gone by then (an undo removed the account an earlier
// import made): that account of the file is matched again, as in a file read afresh.

import { listAccounts } from "../core/accounts";
import { type BooksRead, readBooks } from "../core/booksRead";
import type { Db } from "../core/db";
import { type ImportPreview, matchImportAccounts, previewImport } from "./importPreview";
import type { ParsedImport } from "./parsedImport";

export type ReadPreview = BooksRead<ImportPreview>;

/** The preview of `parsed` into the given targets (null: a new account), else into the matched ones. */
export function readPreview(db: Db, parsed: ParsedImport, targets?: readonly (number | null)[]): Promise<ReadPreview> {
  return readBooks(db, async () => previewImport(db, parsed, await standingTargets(db, parsed, targets)));
}

async function standingTargets(db: Db, parsed: ParsedImport, targets?: readonly (number | null)[]): Promise<(number | null)[]> {
  const matched = await matchImportAccounts(db, parsed);
  if (!targets) return matched;
  const existing = new Set((await listAccounts(db)).map((a) => a.id));
  return targets.map((id, i) => (id === null || existing.has(id) ? id : matched[i]));
}
