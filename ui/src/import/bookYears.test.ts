// An entry dated outside the years books can hold, from every reader: it starts unticked in the
// preview with a warning naming it, and an old date within those years imports as it is.

import { describe, expect, it } from "vitest";
import { localToday } from "../core/dates";
import { openDb } from "../core/openDb";
import { parseCsv } from "../core/parseCsv";
import { driverFactories } from "../platform/testSupport";
import { lastBookYear, outOfYearsNote } from "./bookYears";
import { csvToParsedImport, guessCsvMapping } from "./csvReader";
import { matchImportAccounts, previewImport } from "./importPreview";
import { ofxToParsedImport } from "./ofxReader";
import type { ParsedImport } from "./parsedImport";
import { qifToParsedImport } from "./qifReader";

const far = lastBookYear() + 1;

const ofx = (list: string) => `<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM><INVTRANLIST>${list}</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>`;
const bankEntry = (date: string, name: string) => `<INVBANKTRAN><STMTTRN><DTPOSTED>${date}<TRNAMT>-5<NAME>${name}</STMTTRN></INVBANKTRAN>`;
const buy = (date: string, security: string) => `<BUYSTOCK><DTTRADE>${date}<UNIQUEID>${security}<UNITS>1<TOTAL>-5</BUYSTOCK>`;

const csv = (text: string) => {
  const rows = parseCsv(text);
  return csvToParsedImport(rows, guessCsvMapping(rows));
};

/** Each reader's file: an entry of the year 100 (Acme), one far ahead (Shop), and one of 1950 (Old). */
const files: [string, () => ParsedImport][] = [
  ["a QIF bank entry", () => qifToParsedImport(`!Type:Bank\nD01/01/0100\nT-5\nPAcme\n^\nD01/01/${far}\nT-5\nPShop\n^\nD01/01/1950\nT-5\nPOld\n^\n`)],
  ["a QIF trade", () => qifToParsedImport(`!Type:Invst\nD01/01/0100\nNBuy\nYAcme\nQ1\nT5\n^\nD01/01/${far}\nNBuy\nYShop\nQ1\nT5\n^\nD01/01/1950\nNBuy\nYOld\nQ1\nT5\n^\n`)],
  ["an OFX bank entry", () => ofxToParsedImport(ofx(bankEntry("01000101", "Acme") + bankEntry(`${far}0101`, "Shop") + bankEntry("19500101", "Old")))],
  ["an OFX trade", () => ofxToParsedImport(ofx(buy("01000101", "Acme") + buy(`${far}0101`, "Shop") + buy("19500101", "Old")))],
  ["a CSV row", () => csv(`Date,Description,Amount\n01/01/0100,Acme,-5.00\n01/01/${far},Shop,-5.00\n01/01/1950,Old,-5.00\n`)],
];

const outOfYears = (entry: string) => `Date of ${entry} lies outside the years books hold (1900 to ${lastBookYear(localToday())}): left unticked`;

describe("an entry dated outside the years books hold", () => {
  it.each(files)("starts unticked in the preview, named in a warning, when it is %s", async (_, read) => {
    const db = await openDb(await driverFactories[0].open());
    const parsed = read();
    const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
    const entries = preview.accounts.flatMap((a) => [...a.txns, ...a.inv]);
    expect(entries.map((e) => [e.item.date, e.include])).toEqual([["0100-01-01", false], [`${far}-01-01`, false], ["1950-01-01", true]]);
    expect(preview.warnings).toEqual([outOfYears("0100-01-01 (Acme)"), outOfYears(`${far}-01-01 (Shop)`)]);
    for (const bank of preview.accounts.flatMap((a) => a.txns)) expect(bank.note).toBe(bank.include ? undefined : outOfYearsNote);
  });
});
