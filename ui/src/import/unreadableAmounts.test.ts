// An entry whose amount its reader cannot read, from every reader: it starts unticked in the
// preview, whatever else the file holds, and the user may still tick it, which writes it as 0.

import { describe, expect, it } from "vitest";
import { openDb } from "../core/openDb";
import { parseCsv } from "../core/parseCsv";
import { driverFactories } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { csvToParsedImport, guessCsvMapping } from "./csvReader";
import { matchImportAccounts, previewImport, unreadableNote } from "./importPreview";
import { ofxToParsedImport } from "./ofxReader";
import type { ParsedImport } from "./parsedImport";
import { setEntryIncluded } from "./previewEdits";
import { qifToParsedImport } from "./qifReader";
import { readQuickenMacBytes } from "./quickenMac";
import { QuickenMacStore } from "./quickenMacFixtures";

const huge = "9".repeat(400);

const ofx = (list: string) => `<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM>${list}</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>`;
const bankEntry = (date: string, amount: string, name: string) => `<STMTTRN><DTPOSTED>${date}<TRNAMT>${amount}<NAME>${name}</STMTTRN>`;
const buy = (date: string, security: string, commission: string) => `<BUYSTOCK><DTTRADE>${date}<UNIQUEID>${security}<UNITS>1<TOTAL>-5<COMMISSION>${commission}</BUYSTOCK>`;

function quickenStore(): Promise<Uint8Array> {
  const s = new QuickenMacStore();
  const checking = s.account("Checking", "CHECKING", "USD");
  s.txn(checking, { entered: "2024-01-05", payee: s.payee("Acme") }, [{ amount: 1e300 }]);
  s.txn(checking, { entered: "2024-01-06", payee: s.payee("Shop") }, [{ amount: -5 }]);
  return s.bytes();
}

const csv = (text: string) => {
  const rows = parseCsv(text);
  return csvToParsedImport(rows, guessCsvMapping(rows));
};

/** Each reader's file: entries of 2024-01-05 whose amount cannot be read, then one of 2024-01-06 that reads. */
const files: [string, () => ParsedImport | Promise<ParsedImport>][] = [
  ["a QIF bank entry", () => qifToParsedImport(`!Type:Bank\nD1/5/24\nT${huge}\nPAcme\n^\nD1/6/24\nT-5\nPShop\n^\n`)],
  ["a QIF trade and its cash side", () => qifToParsedImport(`!Type:Invst\nD1/5/24\nNBuyX\nYAcme\nQ1\nT${huge}\nL[Checking]\n^\nD1/6/24\nNBuy\nYShop\nQ1\nT5\n^\n`)],
  ["an OFX bank entry", () => ofxToParsedImport(ofx(`<INVTRANLIST><INVBANKTRAN>${bankEntry("20240105", huge, "Acme")}</INVBANKTRAN><INVBANKTRAN>${bankEntry("20240106", "-5", "Shop")}</INVBANKTRAN></INVTRANLIST>`))],
  ["an OFX trade's commission", () => ofxToParsedImport(ofx(`<INVTRANLIST>${buy("20240105", "ACME", huge)}${buy("20240106", "SHOP", "1")}</INVTRANLIST>`))],
  ["a CSV row", () => csv(`Date,Description,Amount\n01/05/2024,Acme,${huge}\n01/06/2024,Shop,-5.00\n`)],
  ["a Quicken for Mac entry", async () => readQuickenMacBytes(await quickenStore())],
];

describe("an entry whose amount cannot be read", () => {
  it.each(files)("starts unticked in the preview when it is %s", async (_, read) => {
    const db = await openDb(await driverFactories[0].open());
    const parsed = await read();
    const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
    const entries = preview.accounts.flatMap((a) => [...a.txns, ...a.inv]);
    expect(entries.map((e) => [e.item.date, e.status, e.include])).toEqual(
      entries.map((e) => [e.item.date, "new", e.item.date !== "2024-01-05"]),
    );
    expect(entries.filter((e) => !e.include)).not.toHaveLength(0);
    for (const bank of preview.accounts.flatMap((a) => a.txns)) expect(bank.note).toBe(bank.include ? undefined : unreadableNote);
  });

  it("is written as 0 when the user ticks it", async () => {
    const db = await openDb(await driverFactories[0].open());
    const parsed = csv(`Date,Description,Amount\n01/05/2024,Acme,${huge}\n01/06/2024,Shop,-5.00\n`);
    const preview = setEntryIncluded(await previewImport(db, parsed, [null]), 0, "txns", 0, true);
    expect(await db.tx((t) => commitImportPreview(t, preview), "Import")).toMatchObject({ transactions: 2, skipped: 0 });
    expect(await db.query("SELECT date, amount FROM transactions ORDER BY date")).toEqual([
      { date: "2024-01-05", amount: 0 },
      { date: "2024-01-06", amount: -500 },
    ]);
  });
});
