// The CSV step of the import view: which account the rows go to at first, which field each column
// is mapped to, and the checks before the mapped rows are read into a parsed import named after
// the file.

import type { AccountRow } from "../core/accounts";
import { type CsvField, type CsvMapping, csvFields, csvToParsedImport } from "./csvReader";
import type { ParsedImport } from "./parsedImport";

/** The first checking account, else the first that is not an investment account; null: a new one. */
export function csvTarget(accounts: readonly Pick<AccountRow, "id" | "type">[]): number | null {
  return (accounts.find((a) => a.type === "checking") ?? accounts.find((a) => a.type !== "investment"))?.id ?? null;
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
