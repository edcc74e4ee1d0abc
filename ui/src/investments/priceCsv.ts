// Reading price files: CSV text from a file or pasted, with a header (Symbol,Date,Price, or
// Date,Close for one security) or without one (Quicken's export: symbol, price, date). Unreadable
// rows become warnings; nothing here fails.

import { type DateOrder, parseDate } from "../core/dates";
import { parseCsv } from "../core/parseCsv";

export interface PriceQuote {
  /** Upper case; empty when the file names no symbol. */
  symbol: string;
  date: string;
  price: number;
}

export interface PriceCsvResult {
  quotes: PriceQuote[];
  warnings: string[];
  /** A one-security file read without a symbol: a security must be chosen for its quotes. */
  needsSymbol: boolean;
  order: DateOrder;
}

const decimalComma = [/^\d{1,3}(\.\d{3})+,\d+$/, /^\d+,(\d{1,2}|\d{4,6})$/];
const plainNumber = /^\d*\.?\d+$/;

/** A typed or file price ("1.234,56", "USD 185.25", "$1,234"), or null; never negative. */
export function parsePrice(input: string | null | undefined): number | null {
  if (input === null || input === undefined) return null;
  let text = input
    .trim()
    .replace(/^[A-Z]{3}\s+/, "")
    .replace(/[$£€¥\s]/gu, "");
  text = decimalComma.some((re) => re.test(text)) ? text.replace(/\./g, "").replace(",", ".") : text.replace(/,/g, "");
  if (!plainNumber.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

const threeParts = /^(\d{1,4})\s*[/.-]\s*(\d{1,2})\s*[/.'-]\s*(\d{1,4})$/;

/** Year first when any date begins with four digits; day first when some first part exceeds 12 and no second part does. */
export function detectPriceDateOrder(dates: readonly string[]): DateOrder {
  let firstAbove12 = false;
  let secondAbove12 = false;
  for (const text of dates) {
    const m = threeParts.exec(text.trim());
    if (!m) continue;
    if (m[1].length === 4) return "YMD";
    if (Number(m[1]) > 12) firstAbove12 = true;
    if (Number(m[2]) > 12) secondAbove12 = true;
  }
  return firstAbove12 && !secondAbove12 ? "DMY" : "MDY";
}

const pricePatterns = [/^(price|close|close price|closing price|nav)$/, /^(last|last price)$/, /^adj\.? ?close$/];
const symbolPattern = /^(symbol|ticker|security symbol)$/;

const noColumns =
  "Could not find symbol, date and price columns. Use a header row: Symbol,Date,Price (or Date,Close for one security)";

interface Columns {
  date: number;
  price: number;
  symbol: number;
}

function headerColumns(row: readonly string[]): Columns {
  const cells = row.map((c) => c.trim().toLowerCase().replace(/^"/, "").replace(/"$/, ""));
  let price = -1;
  for (const pattern of pricePatterns) {
    price = cells.findIndex((c) => pattern.test(c));
    if (price >= 0) break;
  }
  return { price, symbol: cells.findIndex((c) => symbolPattern.test(c)), date: cells.findIndex((c) => c.includes("date")) };
}

/** The columns of a file without a header, found in its first row. */
function dataColumns(row: readonly string[]): Columns {
  const date = row.findIndex((c) => /[/.-]/.test(c) && (parseDate(c, "MDY") !== null || parseDate(c, "DMY") !== null));
  const price = row.findIndex((c, i) => i !== date && parsePrice(c) !== null);
  const symbol = row.findIndex((c, i) => i !== date && i !== price && c.trim() !== "");
  return { date, price, symbol };
}

const nothingRead = (warning: string): PriceCsvResult => ({ quotes: [], warnings: [warning], needsSymbol: false, order: "MDY" });

export function parsePriceCsv(text: string, order: DateOrder | "auto" = "auto", options: { symbol?: string } = {}): PriceCsvResult {
  const rows = parseCsv(text);
  if (rows.length === 0) return nothingRead("The file is empty");
  const header = headerColumns(rows[0]);
  const hasHeader = header.date >= 0 && header.price >= 0;
  const columns = hasHeader ? header : dataColumns(rows[0]);
  if (!hasHeader && (columns.date < 0 || columns.price < 0 || columns.symbol < 0)) return nothingRead(noColumns);
  const oneSecurity = hasHeader && columns.symbol < 0;
  const data = hasHeader ? rows.slice(1) : rows;
  const used = order === "auto" ? detectPriceDateOrder(data.map((r) => r[columns.date] ?? "")) : order;
  const givenSymbol = options.symbol?.trim().toUpperCase() ?? "";
  const quotes: PriceQuote[] = [];
  const warnings: string[] = [];
  data.forEach((row, i) => {
    const symbol = oneSecurity ? givenSymbol : (row[columns.symbol] ?? "").trim().toUpperCase();
    const date = parseDate(row[columns.date] ?? "", used);
    const price = parsePrice(row[columns.price]);
    if ((symbol !== "" || oneSecurity) && date !== null && price !== null && price > 0) {
      quotes.push({ symbol, date, price });
    } else {
      warnings.push(`Row ${i + (hasHeader ? 2 : 1)} skipped: ${row.join(",")}`);
    }
  });
  return { quotes, warnings, needsSymbol: oneSecurity && givenSymbol === "", order: used };
}
