// One generated QIF file imported by the host's own QIF road into one data file and by the page's
// road (reader, preview, commit through import_rows) into another: per account the same
// fingerprints, the same transactions, counterparts included, and the same balances.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import type { Db } from "../core/db";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";
import { commitImportPreview } from "./commitImport";
import { matchImportAccounts, previewImport } from "./importPreview";
import { decodeImportText } from "./importText";
import { qifToParsedImport } from "./qifReader";

const pipeTool = process.env.BRAMLOFT_HOST_PIPE;
const writeQif = process.env.BRAMLOFT_WRITE_QIF;

/** The generator's file with every 25th plain record written twice, so that identical records occur. */
function withRepeats(qif: string): string {
  return qif
    .split("\n^\n")
    .flatMap((record, i) => (i % 25 === 0 && record.startsWith("D") ? [record, record] : [record]))
    .join("\n^\n");
}

interface AccountFigures {
  name: string;
  fps: string[];
  count: number;
  balance: number;
}

async function figures(db: Db): Promise<AccountFigures[]> {
  const accounts = await db.query<{ id: number; name: string; balance: number }>("SELECT id, name, balance_cached AS balance FROM accounts ORDER BY name");
  return Promise.all(
    accounts.map(async (a) => {
      const rows = await db.query<{ fp: string | null }>("SELECT import_fp AS fp FROM transactions WHERE account_id = ?", [a.id]);
      return { name: a.name, fps: rows.map((r) => r.fp ?? "").sort(), count: rows.length, balance: a.balance };
    }),
  );
}

describe.skipIf(!pipeTool || !writeQif)("the host's QIF road and the page's road", () => {
  it("give a generated file the same fingerprints, transactions and balances", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-parity-"));
    const host = startHostPipe(pipeTool!, join(folder, "host.sqlite3"));
    const page = startHostPipe(pipeTool!, join(folder, "page.sqlite3"));
    try {
      const path = join(folder, "books.qif");
      execFileSync(writeQif!, [path, "10000", "16"]);
      writeFileSync(path, withRepeats(readFileSync(path, "latin1")), "latin1");

      const hostDb = await openDb(commandDriver(host.call));
      await host.handOut(path);
      const hostResult = await host.call<{ transactions: number }>("import_qif_file", { path });

      const pageDb = await openDb(commandDriver(page.call));
      const parsed = qifToParsedImport(decodeImportText(readFileSync(path)).text);
      const preview = await previewImport(pageDb, parsed, await matchImportAccounts(pageDb, parsed));
      const counts = await pageDb.tx((t) => commitImportPreview(t, preview), "Import");

      expect(counts.transactions).toBe(hostResult.transactions);
      const hostFigures = await figures(hostDb);
      expect(hostFigures.reduce((n, a) => n + a.count, 0)).toBeGreaterThan(10_000);
      expect(await figures(pageDb)).toEqual(hostFigures);
    } finally {
      await Promise.all([host.close(), page.close()]);
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it("book a transfer between currencies whose other side the file lacks at the rate of its date", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-parity-"));
    const host = startHostPipe(pipeTool!, join(folder, "host.sqlite3"));
    const page = startHostPipe(pipeTool!, join(folder, "page.sqlite3"));
    const books = [
      "INSERT INTO accounts (name, type, currency) VALUES ('Checking', 'checking', 'USD'), ('Yen', 'checking', 'JPY'), ('Euro', 'checking', 'EUR'), ('Pounds', 'checking', 'GBP')",
      "INSERT INTO fx_rates (currency, date, rate) VALUES ('JPY', '2024-01-01', 0.007), ('JPY', '2024-06-01', 0.0065), ('EUR', '2024-01-01', 1.1)",
    ];
    try {
      const path = join(folder, "checking.qif");
      writeFileSync(
        path,
        "!Account\nNChecking\nTBank\n^\n!Type:Bank\n" +
          ["D03/01/2024\nT-50.00\nL[Yen]", "D07/01/2024\nT-50.00\nL[Yen]", "D03/01/2024\nT-50.00\nL[Euro]", "D03/01/2024\nT-50.00\nL[Pounds]"].join("\n^\n") +
          "\n^\n",
      );
      const hostDb = await openDb(commandDriver(host.call));
      const pageDb = await openDb(commandDriver(page.call));
      for (const db of [hostDb, pageDb]) for (const sql of books) await db.run(sql);
      await host.handOut(path);
      await host.call("import_qif_file", { path });
      const parsed = qifToParsedImport(decodeImportText(readFileSync(path)).text);
      const preview = await previewImport(pageDb, parsed, await matchImportAccounts(pageDb, parsed));
      await pageDb.tx((t) => commitImportPreview(t, preview), "Import");

      const balances = (db: Db) => db.query<{ name: string; balance: number }>("SELECT name, balance_cached AS balance FROM accounts ORDER BY name");
      expect(await balances(hostDb)).toEqual([
        { name: "Checking", balance: -20000 },
        { name: "Euro", balance: 4545 },
        { name: "Pounds", balance: 5000 },
        { name: "Yen", balance: 7143 + 7692 },
      ]);
      expect(await balances(pageDb)).toEqual(await balances(hostDb));
    } finally {
      await Promise.all([host.close(), page.close()]);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
