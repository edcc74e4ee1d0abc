// The CSV step of the import view: which account the rows go to at first, which field each column
// is mapped to, and the checks before the mapped rows are read into a parsed import named after
// the file.

import type { AccountRow } from "../core/accounts";
import { countText } from "../kit/countText";
import { type CsvField, type CsvMapping, csvFields, csvToParsedImport } from "./csvReader";
import type { ParsedImport } from "./parsedImport";

/** The first checking account, else the first that is not an investment account; null: a new one. */
export function csvTarget(accounts: readonly Pick<AccountRow, "id" | "type">[]): number | null {
  return (accounts.find((a) => a.type === "checking") ?? accounts.find((a) => a.type !== "investment"))?.id ?? null;
}

/**
 * The most columns the step maps. Banks' and payment services' exports hold a few dozen at most.
 * Each column is drawn with a picker of its own, a few milliseconds apiece: 200 are drawn within a
 * fraction of a second, while thousands would hold the page for seconds, so more are refused at once.
 */
export const mostCsvColumns = 200;

/** Why the rows are too wide for the step, or null when they are not. */
export function csvTooWide(rows: readonly (readonly string[])[]): string | null {
  const widest = rows.reduce((most, row) => Math.max(most, row.length), 0);
  if (widest <= mostCsvColumns) return null;
  return `This file has ${countText(widest, "column", "columns")}, more than the ${mostCsvColumns} a bank's CSV export could have: check that it is the statement you meant to import.`;
}

/** The field mapped to a column, if any. */
export function csvColumnField(mapping: CsvMapping, column: number): CsvField | undefined {
  return csvFields.find((field) => mapping[field] === column);
}

/** Maps a column to a field (undefined: to none), first unmapping whatever pointed at that column. */
export function mapCsvColumn(mapping: CsvMapping, column: number, field: CsvField | undefined): CsvMapping {
  const next: CsvMapping = { ...mapping };
  for (const f of csvFields) {
    if (next[f] !== column) continue;
    if (f === "date") next.date = -1;
    else delete next[f];
  }
  if (field) next[field] = column;
  return next;
}

/** The file's name less its last extension. */
export function fileStem(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The rows read under the mapping into one account named after the file; refuses a mapping without a date or an amount. */
export function csvParsedImport(rows: readonly (readonly string[])[], mapping: CsvMapping, fileName: string): ParsedImport {
  if (mapping.date < 0) throw new Error("Choose a date column");
  if (mapping.amount === undefined && mapping.debit === undefined && mapping.credit === undefined) {
    throw new Error("Choose an amount (or debit/credit) column");
  }
  const parsed = csvToParsedImport(rows, mapping);
  parsed.accounts[0].name = fileStem(fileName);
  return parsed;
}
