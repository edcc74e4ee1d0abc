import { describe, expect, it } from "vitest";
import { parseCsv } from "../core/parseCsv";
import { guessCsvMapping } from "./csvReader";
import { csvParsedImport } from "./csvStep";
import { givesNothing, nothingFoundText, nothingToImport } from "./emptyImport";
import { detectFormat, parseImportText } from "./importFormat";

describe("a file that gives nothing to import", () => {
  it.each([
    ["empty.qif", "", "No transactions were found in this file (it is empty)."],
    ["blank.qif", "  \r\n\r\n", "No transactions were found in this file (it is empty)."],
    ["photo.ofx", "\u0089PNG\r\n\u001a\n<OFX>\u0000\u0000\u0000\rIHDR", "No transactions were found in this file (it is not a text file)."],
    ["nothing.ofx", "OFXHEADER:100\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</STATUS></SONRS></SIGNONMSGSRSV1></OFX>", "No transactions were found in this file (it holds no bank, card or investment statement)."],
    ["headers.qif", "!Type:Bank\n!Option:AutoSwitch\n", "No transactions were found in this file (it holds no QIF records)."],
    ["cards.qif", "!Type:Cardname\nNVisa\n^\nNAmex\n^\n", 'No transactions were found in this file (no entry could be read: Skipped 2 records under "!Type:Cardname", a section this program does not read).'],
    ["dates.qif", "!Type:Bank\nDyesterday\nT-5.00\n^\n", 'No transactions were found in this file (no entry could be read: Skipped record in bank: Bad date "yesterday").'],
  ])("says why %s gives nothing", (name, text, said) => {
    const format = detectFormat(name, text);
    const parsed = parseImportText(format, text);
    expect(givesNothing(parsed)).toBe(true);
    expect(nothingFoundText(format, text, parsed.warnings)).toBe(said);
  });

  // Records before any header belong to no section: a file of them alone was read as one of nothing.
  it.each([
    ["notes.qif", "hello\nworld\n", "none of its lines is a header, such as !Type:Bank, that says what its records are"],
    ["photo.qif", "\u0089PNG\r\n\u001a\n\u0000\u0000\u0000\rIHDR", "it is not a text file"],
    ["marked.qif", "\u00ef\u00bb\u00bf!Type:Bank\nD1/2/25\nT-5.00\n^\nD1/3/25\nT-7.00\n^\n", "none of its lines is a header, such as !Type:Bank, that says what its records are"],
  ])("refuses %s, whose records cannot be read, in words", (name, text, why) => {
    expect(() => parseImportText(detectFormat(name, text), text)).toThrow(`This file could not be read as QIF: ${why}`);
  });

  it.each([
    ["a transaction", "!Type:Bank\nD1/2/25\nT-5.00\n^\n"],
    ["only a category list", "!Type:Cat\nNFood\nE\n^\n"],
    ["only prices", '!Type:Prices\n"ACME",12.5,"1/15/25"\n^\n'],
  ])("is not a QIF file with %s", (_, text) => {
    expect(givesNothing(parseImportText("qif", text))).toBe(false);
  });

  it.each([
    ["no row can be read", "Date,Description,Amount\n05 Jan 2024,Shop,-5.00\n06 Jan 2024,Pay,10.00\n", "No transactions were found in this file (no entry could be read: Row 1: could not read date/amount)."],
    ["a row can be read", "Date,Description,Amount\n05 Jan 2024,Shop,-5.00\n01/06/2024,Pay,10.00\n", ""],
  ])("says of a CSV file of which %s what there is to import", (_, text, said) => {
    const rows = parseCsv(text);
    expect(nothingToImport("csv", text, csvParsedImport(rows, guessCsvMapping(rows), "bank.csv"))).toBe(said);
  });

  it("is an empty CSV file, said as such", () => {
    expect(nothingFoundText("csv", "\r\n")).toBe("No transactions were found in this file (it is empty).");
  });
});
