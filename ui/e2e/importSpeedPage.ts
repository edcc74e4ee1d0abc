// The page side of the import benchmark, bundled on its own and run in chromium: one OFX text read,
// previewed into a new account, committed as one import, then previewed again (every entry a
// duplicate, in large mode). Figures are the page's own clock, in milliseconds.

import { browserDriver } from "../src/platform/browserDriver";
import { loadBrowserSqlite } from "../src/platform/loadBrowserSqlite";
import { openDb } from "../src/core/openDb";
import { installUndo } from "../src/core/undoLog";
import { commitImportPreview } from "../src/import/commitImport";
import { matchImportAccounts, previewImport } from "../src/import/importPreview";
import { ofxToParsedImport } from "../src/import/ofxReader";

export async function importRound(text: string) {
  const db = await openDb(browserDriver(new (await loadBrowserSqlite()).Database()));
  await installUndo(db);
  const time = async <T>(work: () => Promise<T> | T): Promise<[T, number]> => {
    const started = performance.now();
    const result = await work();
    return [result, performance.now() - started];
  };
  const [parsed, parse] = await time(() => ofxToParsedImport(text));
  const [preview, previewMs] = await time(async () => previewImport(db, parsed, await matchImportAccounts(db, parsed)));
  const [counts, commit] = await time(() => db.tx((t) => commitImportPreview(t, preview), "Import"));
  const [again, repreview] = await time(async () => previewImport(db, parsed, await matchImportAccounts(db, parsed)));
  const duplicates = again.accounts[0].txns.filter((t) => t.status === "duplicate").length;
  return { parse, preview: previewMs, commit, repreview, written: counts.transactions, duplicates };
}
