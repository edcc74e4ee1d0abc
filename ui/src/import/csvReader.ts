// The bank CSV reader after parseCsv has cut the rows: a guess of which column holds which field
// and of the date order, which the user corrects in the import view, and the rows read into one
// unnamed account under that mapping. Amounts are hundredths, as a CSV file names no currency.

import { type DateOrder, parseDate } from "../core/dates";
import { parseMoney, writesDecimalCommas } from "../core/money";
import { headsCardKinds, headsSigns, signedByWord, signsAmounts, wordSign } from "./csvSigns";
import { EntryAmounts, entryName } from "./importAmount";
import { ImportWarnings } from "./importWarnings";
import { cutLongText } from "./longText";
import { newParsedAccount, newParsedImport, type ParsedImport, type ParsedTxn } from "./parsedImport";

/** The fields a column can be mapped to, in the order the column pickers list them. */
export const csvFields = ["date", "payee", "amount", "debit", "credit", "sign", "memo", "category", "num"] as const;

export type CsvField = (typeof csvFields)[number];

export interface CsvMapping {
  /** -1 when the user has unset it. */
  date: number;
  payee?: number;
  amount?: number;
  debit?: number;
  credit?: number;
  /** A column of words that say which way each amount written without a sign goes ("debit", "credit"), beside an amount column. */
  sign?: number;
  memo?: number;
  category?: number;
  num?: number;
  dateOrder: DateOrder;
  hasHeader: boolean;
  /** Negate every amount (card exports that write purchases as positive numbers). */
  invert?: boolean;
}

const headerRules: Readonly<Record<CsvField, (h: string) => boolean>> = {
  date: (h) => h.includes("date") || h.includes("posted"),
  payee: (h) => payeeWords.some((w) => h.includes(w)) || payeeKindWords.some((w) => h.includes(w)),
  amount: (h) => h.startsWith("amount") || h.endsWith("amount"),
  debit: (h) => ["debit", "withdrawal", "out"].some((w) => h.includes(w)),
  credit: (h) => ["credit", "deposit", "inflow", "received"].some((w) => h.includes(w)) || h.endsWith("in"),
  // Guessed by what its cells say, never by its header alone ("Type" columns hold many kinds of words).
  sign: () => false,
  memo: (h) => h.includes("memo") || h.includes("note"),
  category: (h) => h.includes("categ"),
  num: (h) => h.includes("check") || h.includes("cheque") || h.includes("ref") || h.startsWith("num"),
};

const payeeWords = ["payee", "description", "merchant", "name"];

/** Headers that some banks give the payee and others the kind of entry ("DEBIT", "CHECK"). */
const payeeKindWords = ["details", "narrative"];

/** Money one way only ("Debit Amount", "Paid in"), as against a signed amount ("Debit/Credit"). */
const oneWay = (h: string) => headerRules.debit(h) !== headerRules.credit(h);

/** Whether a column holds something the field can read in at least one data row (any column when there are none). */
type ColumnHolds = (column: number, field: CsvField) => boolean;

/**
 * The column a field takes by its header, among the columns that hold values it can read: for the
 * payee a column that names it outright before one that may hold the kind of entry; for the amount
 * a signed column before one of money one way, and one of those only when the other way has no
 * column of its own.
 */
function guessColumn(header: readonly string[], field: CsvField, holds: ColumnHolds): number {
  const first = (test: (h: string) => boolean, as: CsvField = field) => header.findIndex((h, i) => test(h) && holds(i, as));
  if (field === "payee") {
    const named = first((h) => payeeWords.some((w) => h.includes(w)));
    return named >= 0 ? named : first(headerRules.payee);
  }
  if (field === "amount") {
    const signed = first((h) => headerRules.amount(h) && !oneWay(h));
    const bothWays = first(headerRules.debit, "debit") >= 0 && first(headerRules.credit, "credit") >= 0;
    return signed >= 0 || bothWays ? signed : first(headerRules.amount);
  }
  return first(headerRules[field]);
}

function isHeader(cells: readonly string[]): boolean {
  return cells.some((c) => /[a-z]/.test(c)) && !cells.some((c) => parseDate(c, "MDY") !== null || parseMoney(c) !== null);
}

const dateOrders: readonly DateOrder[] = ["MDY", "DMY", "YMD"];

/** What a cell of each field must hold to count as a value of it; a column of nothing but zeros is no amount column. */
function cellReads(field: CsvField): (cell: string) => boolean {
  if (field === "date") return (cell) => dateOrders.some((order) => parseDate(cell, order) !== null);
  if (field === "amount") return (cell) => (parseMoney(cell) ?? 0) !== 0;
  if (field === "debit" || field === "credit") return (cell) => parseMoney(cell) !== null;
  if (field === "sign") return (cell) => wordSign(cell) !== 0;
  return (cell) => cell.trim() !== "";
}

/**
 * The date order of a date column's cells, and whether they tell it: by a year first, a day past
 * 12 on either side, or dots, which are written day first wherever they are written. Otherwise
 * month first, told only when no date would read otherwise day first (1/1, say).
 */
function guessDateOrder(cells: readonly string[]): { order: DateOrder; told: boolean } {
  if (cells.some((c) => /^\d{4}/.test(c))) return { order: "YMD", told: true };
  const parts = cells.map((c) => c.split(/[/.-]/).map(Number));
  if (parts.some(([first]) => first > 12)) return { order: "DMY", told: true };
  if (parts.some(([, second]) => second > 12)) return { order: "MDY", told: true };
  if (cells.some((c) => /^\s*\d{1,2}\s*\./.test(c))) return { order: "DMY", told: true };
  const differ = cells.some((c) => parseDate(c, "MDY") !== parseDate(c, "DMY"));
  return { order: "MDY", told: !differ };
}

/** The data rows of a mapping: those after the header when it has one. */
const dataRows = (rows: readonly (readonly string[])[], mapping: CsvMapping) => rows.slice(mapping.hasHeader ? 1 : 0);

/** Whether the dates of the mapped date column tell which comes first, the day or the month; false where the person must say. */
export function datesTellOrder(rows: readonly (readonly string[])[], mapping: CsvMapping): boolean {
  return mapping.date < 0 || guessDateOrder(dataRows(rows, mapping).map((row) => row[mapping.date] ?? "")).told;
}

export function guessCsvMapping(rows: readonly (readonly string[])[]): CsvMapping {
  const first = (rows[0] ?? []).map((c) => c.toLowerCase());
  const hasHeader = isHeader(first);
  const data = rows.slice(hasHeader ? 1 : 0);
  // Exports carry columns that stay empty in every row ("Transfer Amount", "dispute_date"): a
  // header alone does not make such a column the field's.
  const holds: ColumnHolds = (column, field) => {
    const reads = cellReads(field);
    return data.length === 0 || data.some((row) => reads(row[column] ?? ""));
  };
  const mapping: CsvMapping = { date: 0, dateOrder: "MDY", hasHeader };
  if (hasHeader) {
    for (const field of csvFields) {
      const column = guessColumn(first, field, holds);
      if (column >= 0) mapping[field] = column;
    }
  }
  if (mapping.amount !== undefined || (mapping.debit !== undefined && mapping.debit === mapping.credit)) {
    // One signed column headed like both ("Debit/Credit") is the amount.
    mapping.amount ??= mapping.debit;
    delete mapping.debit;
    delete mapping.credit;
  }
  if (mapping.amount !== undefined) {
    const sign = signColumn(hasHeader ? first : [], data, mapping);
    if (sign >= 0) mapping.sign = sign;
  }
  mapping.dateOrder = guessDateOrder(data.map((row) => row[mapping.date] ?? "")).order;
  return mapping;
}

/**
 * The first column not mapped yet whose debit and credit words can sign the amount column (a tag
 * cannot, nor a card's kind, however it reads); single letters only under a header that says
 * they sign. -1 when none can.
 */
function signColumn(header: readonly string[], data: readonly (readonly string[])[], mapping: CsvMapping): number {
  const mapped = new Set(csvFields.map((field) => mapping[field]));
  const width = data.reduce((widest, row) => Math.max(widest, row.length), 0);
  for (let column = 0; column < width; column++) {
    const heading = header[column] ?? "";
    if (mapped.has(column) || headsCardKinds(heading)) continue;
    if (signsAmounts(data.map((row) => [row[mapping.amount!] ?? "", row[column] ?? ""]), headsSigns(heading))) return column;
  }
  return -1;
}

export const allPositiveNote = "Every amount in this file is positive: if it lists money spent, flip the signs.";

export const allZeroNote = "Every amount read from this file is 0.00: map the column that holds its amounts.";

type AmountField = "amount" | "debit" | "credit";

/** The amount columns a mapping reads: the amount's, else the debit's and the credit's. */
const amountFields = (mapping: CsvMapping): readonly AmountField[] => (mapping.amount === undefined ? ["debit", "credit"] : ["amount"]);

/** Every amount the mapping's amount columns read, unsigned by any sign column. */
function mappedAmounts(rows: readonly (readonly string[])[], mapping: CsvMapping): number[] {
  const columns = amountFields(mapping).flatMap((field) => mapping[field] ?? []);
  return dataRows(rows, mapping).flatMap((row) => columns.flatMap((column) => parseMoney(row[column] ?? "") ?? []));
}

/** Whether every amount the mapping reads is above 0, as a card's or a bank's export without signs gives them; false when a sign column or debit and credit columns say which way each goes. */
export function everyAmountPositive(rows: readonly (readonly string[])[], mapping: CsvMapping): boolean {
  if (mapping.amount === undefined || mapping.sign !== undefined) return false;
  const amounts = mappedAmounts(rows, mapping);
  return amounts.length > 0 && amounts.every((a) => a > 0);
}

/** Whether the mapping reads amounts and every one of them is 0, as a column of fees or shipping costs gives them. */
export function everyAmountZero(rows: readonly (readonly string[])[], mapping: CsvMapping): boolean {
  const amounts = mappedAmounts(rows, mapping);
  return amounts.length > 0 && amounts.every((a) => a === 0);
}

/** A row's non-blank cells of the amount columns. */
type AmountCells = Partial<Record<AmountField, string>>;

/** Which amount columns write decimal commas, each judged by all its cells. */
type DecimalCommas = Partial<Record<AmountField, boolean>>;

/** The row's non-blank cells of the amount columns; none when it gives no amount. */
function amountCells(row: readonly string[], mapping: CsvMapping): AmountCells {
  const cells: AmountCells = {};
  for (const field of amountFields(mapping)) {
    const column = mapping[field];
    const text = column === undefined ? "" : (row[column] ?? "").trim();
    if (text) cells[field] = text;
  }
  return cells;
}

/**
 * The signed amount of the cells: the amount, else the magnitude of the credit less that of the
 * debit, as debit columns are money out and credit columns money in whichever sign a bank writes
 * them with; 0 when a cell cannot be read.
 */
function rowAmount(cells: AmountCells, amounts: EntryAmounts, commas: DecimalCommas): number {
  if (cells.amount !== undefined) return amounts.read(cells.amount, commas.amount);
  const amount = Math.abs(amounts.read(cells.credit, commas.credit)) - Math.abs(amounts.read(cells.debit, commas.debit));
  return amounts.unreadable ? 0 : amount;
}

/**
 * The warning for money the mapping leaves out: a debit column mapped without a credit column
 * reads a row of money in as 0, so an unmapped column that holds an amount in such a row is
 * likely the money in. Names the first such column and the first such row.
 */
function unmappedMoneyIn(rows: readonly (readonly string[])[], mapping: CsvMapping, zeroRows: readonly number[]): string | null {
  if (mapping.amount !== undefined || mapping.debit === undefined || mapping.credit !== undefined || zeroRows.length === 0) return null;
  const mapped = new Set(csvFields.map((field) => mapping[field]));
  const data = dataRows(rows, mapping);
  const width = zeroRows.reduce((widest, i) => Math.max(widest, data[i].length), 0);
  for (let column = 0; column < width; column++) {
    if (mapped.has(column)) continue;
    const row = zeroRows.find((i) => (parseMoney(data[i][column] ?? "") ?? 0) !== 0);
    if (row === undefined) continue;
    const name = mapping.hasHeader ? `“${rows[0][column] ?? ""}”` : String(column + 1);
    return `Column ${name} is not mapped, yet holds an amount in rows read as 0.00 (row ${row + 1} first): map it to credit if it holds money in`;
  }
  return null;
}

export function csvToParsedImport(rows: readonly (readonly string[])[], mapping: CsvMapping): ParsedImport {
  const out = newParsedImport("csv");
  const warnings = new ImportWarnings(out.warnings);
  const account = newParsedAccount();
  const zeroRows: number[] = [];
  const data = dataRows(rows, mapping);
  const commas: DecimalCommas = {};
  for (const field of amountFields(mapping)) {
    const column = mapping[field];
    if (column !== undefined) commas[field] = writesDecimalCommas(data.map((row) => row[column] ?? ""));
  }
  // An export may repeat its header among the rows (as its last line, say): no entry, and no fault.
  const header = mapping.hasHeader ? rows[0] : undefined;
  data.forEach((row, i) => {
    if (header && row.length === header.length && row.every((cell, k) => cell === header[k])) return;
    const date = parseDate(row[mapping.date] ?? "", mapping.dateOrder);
    const cells = amountCells(row, mapping);
    if (date === null || Object.keys(cells).length === 0) {
      warnings.add("other", () => `Row ${i + 1}: could not read date/amount`);
      return;
    }
    const txn: ParsedTxn = { date, amount: 0 };
    for (const field of ["payee", "memo", "category", "num"] as const) {
      const column = mapping[field];
      const text = column === undefined ? "" : (row[column] ?? "").trim();
      if (text) txn[field] = cutLongText(text, `Row ${i + 1}: ${field}`, warnings);
    }
    const amounts = new EntryAmounts(() => entryName(date, txn.payee), warnings);
    const read = rowAmount(cells, amounts, commas);
    const bySign = cells.amount !== undefined && mapping.sign !== undefined && !amounts.unreadable;
    const amount = bySign ? signedByWord(read, cells.amount!, row[mapping.sign!], i + 1, amounts) : read;
    txn.amount = mapping.invert ? 0 - amount : amount;
    if (amount === 0) zeroRows.push(i);
    account.txns.push(amounts.mark(txn));
  });
  const moneyIn = unmappedMoneyIn(rows, mapping, zeroRows);
  if (moneyIn) warnings.add("other", () => moneyIn);
  warnings.finish();
  out.accounts.push(account);
  return out;
}
