// The texts on which the two QIF roads used to part: Windows-1252 bytes, NUL bytes, the white
// space at a field's ends, dates before the year 100, amounts beyond what a page number holds
// exactly, commas that group no thousands, UTF-16 files, more unusable records than the warnings
// keep, and lines longer than the readers keep. Each file is imported by the host's staged QIF
// road into one data file and by the page's road into another: the same warnings, entries, texts,
// fingerprints, balances and categories.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import type { Db } from "../core/db";
import { utcToday } from "../core/dates";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";
import { commitImportPreview } from "./commitImport";
import { matchImportAccounts, previewImport } from "./importPreview";
import { decodeImportText } from "./importText";
import { qifToParsedImport } from "./qifReader";

const pipeTool = process.env.BRAMLOFT_HOST_PIPE;

const fixture = (name: string) => readFileSync(new URL(`../../../tests/fixtures/import/${name}`, import.meta.url));

function utf16(bytes: Uint8Array, bigEndian: boolean): Uint8Array {
  const text = `\uFEFF${new TextDecoder().decode(bytes)}`;
  const out = new Uint8Array(text.length * 2);
  const view = new DataView(out.buffer);
  for (let i = 0; i < text.length; i++) view.setUint16(2 * i, text.charCodeAt(i), !bigEndian);
  return out;
}

const emptyRecords = new TextEncoder().encode("^\n".repeat(260));
const oneRecordMore = new TextEncoder().encode(`!Type:Bank\nD1/2/24\nT-5.00\nPShop\n^\n${"^\n".repeat(201)}`);
const overlongLine = new TextEncoder().encode(`!Type:Bank\nD01/05/2024\nT-1.00\nP${"é".repeat(10_001)}\n^\nT2.00\nPNo date\n^\n`);

const files: [string, Uint8Array][] = [
  ["a Windows-1252 file", fixture("windows-1252.qif")],
  ["a UTF-8 file", fixture("text-edges.qif")],
  ["a UTF-16 LE file", utf16(fixture("text-edges.qif"), false)],
  ["a UTF-16 BE file", utf16(fixture("text-edges.qif"), true)],
  ["a file with more unusable records than warnings are kept", Buffer.concat([fixture("windows-1252.qif"), emptyRecords])],
  ["a file with one unusable record more than warnings are kept", oneRecordMore],
  ["a file with a line longer than the readers keep and a record without a date", overlongLine],
];

async function entries(db: Db) {
  const accounts = await db.query<{ name: string; balance: number }>("SELECT name, balance_cached AS balance FROM accounts ORDER BY name");
  const txns = await db.query(
    `SELECT a.name AS account, t.date, t.amount, p.name AS payee, t.memo, t.import_fp AS fp
     FROM transactions t JOIN accounts a ON a.id = t.account_id LEFT JOIN payees p ON p.id = t.payee_id
     ORDER BY t.date, t.amount, t.import_fp`,
  );
  const categories = await db.query("SELECT c.name, p.name AS parent, c.is_income FROM categories c LEFT JOIN categories p ON p.id = c.parent_id ORDER BY c.id");
  return { accounts, txns, categories };
}

describe.skipIf(!pipeTool)("the host's QIF road and the page's road on edge texts", () => {
  it.each(files)("read %s alike", async (_, bytes) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-text-parity-"));
    const host = startHostPipe(pipeTool!, join(folder, "host.sqlite3"));
    const page = startHostPipe(pipeTool!, join(folder, "page.sqlite3"));
    try {
      const path = join(folder, "edges.qif");
      writeFileSync(path, bytes);
      const hostDb = await openDb(commandDriver(host.call));
      await host.handOut(path);
      const summary = await host.call<{ warnings: string[] }>("import_stage_file", { path, dateOrder: "MDY" });
      await host.call("import_commit", { today: utcToday() });

      const pageDb = await openDb(commandDriver(page.call));
      const parsed = qifToParsedImport(decodeImportText(bytes));
      const preview = await previewImport(pageDb, parsed, await matchImportAccounts(pageDb, parsed));
      await pageDb.tx((t) => commitImportPreview(t, preview), "Import");

      expect(summary.warnings).toEqual(parsed.warnings);
      const hostEntries = await entries(hostDb);
      expect(hostEntries.txns.length).toBeGreaterThan(0);
      expect(await entries(pageDb)).toEqual(hostEntries);
    } finally {
      await Promise.all([host.close(), page.close()]);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
