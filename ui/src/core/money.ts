// Money amounts: integer minor units of one ISO 4217 currency. Conversions between minor units and
// decimal amounts, the parsing of typed or imported amounts, and their display. Pure functions.

export const zeroDigitCurrencies: readonly string[] = [
  "BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
  "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF",
];

export const threeDigitCurrencies: readonly string[] = ["BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"];

const zeroDigits = new Set(zeroDigitCurrencies);
const threeDigits = new Set(threeDigitCurrencies);

/** Minor digits of a currency; a missing code counts as USD. */
export function currencyDigits(currency: string | null | undefined): number {
  const code = (currency ?? "USD").toUpperCase();
  if (zeroDigits.has(code)) return 0;
  if (threeDigits.has(code)) return 3;
  return 2;
}

/** Nearest integer, an exact half toward positive infinity; never negative zero. */
export function roundHalfUp(x: number): number {
  return Math.round(x) + 0;
}

export function toMinor(amount: number, currency: string | null = "USD"): number {
  return roundHalfUp(amount * 10 ** currencyDigits(currency));
}

export function fromMinor(minor: number, currency: string | null = "USD"): number {
  return minor / 10 ** currencyDigits(currency);
}

/** The same value in the minor digits of another currency; unchanged when the digits agree. */
export function rescaleMinor(minor: number, from: string | null, to: string | null): number {
  const shift = currencyDigits(to) - currencyDigits(from);
  return shift === 0 ? minor : roundHalfUp(minor * 10 ** shift);
}

// One way only to match a run of digits: a pattern that could split it between two runs of \d
// takes time quadratic in its length to refuse a long text.
const plainDecimal = /^(?:\d+(?:\.\d*)?|\.\d+)$/;

function isEuropean(text: string, maxFraction: number): boolean {
  const fraction = `,\\d{1,${maxFraction}}$`;
  return new RegExp(`^\\d{1,3}(?:\\.\\d{3})+${fraction}`).test(text) || new RegExp(`^\\d+${fraction}`).test(text);
}

/** Commas that group thousands before an optional point ("1,234,567.8"). */
const thousandsCommas = /^\d{1,3}(?:,\d{3})+(?:\.\d*)?$/;

/**
 * A comma that only a decimal comma can be, in what a person types: the one comma after thousands
 * grouped by points ("1.234,5678"), a lone comma before any number of digits but three ("12,50",
 * ",5", "1,2345"), or a lone comma after a lone 0 ("0,125"). Three digits after a lone comma would
 * group thousands ("1,500"), but a group of thousands never begins with a lone 0.
 */
const decimalComma = /^(?:\d{1,3}(?:\.\d{3})+,\d+|\d*,(?:\d{1,2}|\d{4,})|0,\d+)$/;

/**
 * How commas are read. A file's commas that group no thousands are dropped and the reading doubted
 * ("1,2,3" is 123), as other programs read such files. A person's comma is a decimal comma where
 * nothing else can be meant, and text whose commas neither group thousands nor mark the decimals
 * ("0,50,5") is no number at all, so that it is refused instead of stored as 505. In a file's
 * column that writes decimal commas, points group thousands wherever they can ("1.500" is 1500).
 */
type CommaRule = "file" | "typed" | "decimal";

/** Digits with points that group thousands, then an optional decimal comma ("1.500", "2.345,67", "12,5"). */
const europeanWritten = /^(?:\d{1,3}(?:\.\d{3})+|\d+)(?:,\d+)?$/;

interface WrittenDecimal {
  negative: boolean;
  /** Digits with at most one point. */
  text: string;
  looseCommas: boolean;
}

function withoutCommas(text: string, europeanDigits: number, commas: CommaRule): { text: string; looseCommas: boolean } | null {
  if (isEuropean(text, europeanDigits) || (commas === "typed" && decimalComma.test(text)) || (commas === "decimal" && europeanWritten.test(text))) {
    return { text: text.replace(/\./g, "").replace(",", "."), looseCommas: false };
  }
  const grouped = thousandsCommas.test(text) && !(commas === "typed" && text.startsWith("0,"));
  const looseCommas = text.includes(",") && !grouped;
  if (looseCommas && commas === "typed") return null;
  return { text: text.replace(/,/g, ""), looseCommas };
}

/** Whether a decimal text ("-0.00012345") has digits other than 0 beyond the first `digits` decimals, which minor units cannot hold. */
export function dropsDigits(text: string, digits: number): boolean {
  const point = text.indexOf(".");
  return point >= 0 && /[1-9]/.test(text.slice(point + 1 + digits));
}

/**
 * The decimal a text writes ("(1.234,56)", "$ 1,000", "12.50-"): its sign and its digits with at
 * most one point, or null. A comma before at most `europeanDigits` digits is a decimal comma.
 */
function readDecimal(input: string, europeanDigits: number, commas: CommaRule): WrittenDecimal | null {
  let text = input.trim();
  if (text === "") return null;
  let negative = false;
  if (text.startsWith("(") && text.endsWith(")")) {
    negative = true;
    text = text.slice(1, -1);
  }
  if (text.endsWith("-")) {
    negative = true;
    text = text.slice(0, -1);
  }
  text = text.replace(/[$£€¥\s]/gu, "");
  if (text.startsWith("-")) {
    negative = !negative;
    text = text.slice(1);
  } else if (text.startsWith("+")) {
    text = text.slice(1);
  }
  const read = withoutCommas(text, europeanDigits, commas);
  return read !== null && plainDecimal.test(read.text) ? { negative, ...read } : null;
}

export interface MoneyReading {
  /** As parseMoney gives it. */
  minor: number | null;
  /** Commas were dropped that group no thousands ("1,2,3" read as 123): a reading to doubt. */
  looseCommas: boolean;
  /** Digits beyond the currency's were rounded away ("-12.345" read as -12.35 in USD). */
  rounded: boolean;
}

const noMoney: MoneyReading = { minor: null, looseCommas: false, rounded: false };

/**
 * Minor units of an amount's text, not yet held to the exact range (null when it is no amount), and
 * whether its commas are doubtful. Up to the currency's digits the digits are read as one integer,
 * exact wherever a double holds it; only further digits are rounded through a double.
 */
function readMinor(input: string | number | null | undefined, currency: string | null, commas: CommaRule): MoneyReading {
  if (input === null || input === undefined) return noMoney;
  const digits = currencyDigits(currency);
  const written = readDecimal(String(input), Math.max(digits, 2), commas);
  if (written === null) return noMoney;
  const { text, negative, looseCommas } = written;
  const [whole, fraction = ""] = text.split(".");
  const minor = fraction.length <= digits ? Number(`${whole}${fraction.padEnd(digits, "0")}`) : roundHalfUp(Number(text) * 10 ** digits);
  return { minor: negative ? roundHalfUp(-minor) : minor, looseCommas, rounded: dropsDigits(text, digits) };
}

// Beyond 2^53 minor units a figure is no longer exact (and 400 nines are Infinity): not an amount.
const exact = (reading: MoneyReading) => (reading.minor !== null && Number.isSafeInteger(reading.minor) ? reading : noMoney);

/** parseMoney's reading of a text, and whether it is one to doubt; `decimalCommas`: its column writes them (`writesDecimalCommas`). */
export function readMoney(input: string | number | null | undefined, currency: string | null = "USD", decimalCommas = false): MoneyReading {
  return exact(readMinor(input, currency, decimalCommas ? "decimal" : "file"));
}

/** A point that only a decimal point can be: before any number of digits but three, or after a comma ("12.5", "1,234.56"). */
const decimalPoint = /\.(?:\d{1,2}|\d{4,})$|,\d*\./;

/**
 * Whether a file's column of amounts writes decimal commas: some of its amounts read as such by
 * themselves ("-45,10", "2.345,67") and none has a point that only a decimal point can be. Then an
 * amount that could be either ("-1.500") is read as its column writes amounts.
 */
export function writesDecimalCommas(texts: readonly string[], currency: string | null = "USD"): boolean {
  const europeanDigits = Math.max(currencyDigits(currency), 2);
  let commas = false;
  for (const text of texts) {
    const digits = text.replace(/[^\d.,]/g, "");
    if (decimalPoint.test(digits)) return false;
    commas ||= isEuropean(digits, europeanDigits);
  }
  return commas;
}

/** Minor units of an amount from a file ("(1.234,56)", "$ 1,000", "12.50-"), or null when it is not one or not exact. */
export function parseMoney(input: string | number | null | undefined, currency: string | null = "USD"): number | null {
  return readMoney(input, currency).minor;
}

/** Minor units of an amount a person typed, read as `parseMoney` reads it but for the commas ("0,50" is 0.50, "0,50,5" null). */
export function parseTypedMoney(input: string | number | null | undefined, currency: string | null = "USD"): number | null {
  return exact(readMinor(input, currency, "typed")).minor;
}

/** The largest amount kept exactly, as typed in the currency ("90,071,992,547,409.91" in USD). */
export function largestAmount(currency: string | null = "USD"): string {
  const digits = currencyDigits(currency);
  const all = String(Number.MAX_SAFE_INTEGER);
  const whole = all.slice(0, all.length - digits).replace(/\B(?=(\d{3})+$)/g, ",");
  return digits === 0 ? whole : `${whole}.${all.slice(all.length - digits)}`;
}

/** The message for a typed amount too large to keep exactly, or null for any other text. */
export function amountLimitError(input: string | number | null | undefined, currency: string | null = "USD"): string | null {
  const { minor } = readMinor(input, currency, "typed");
  if (minor === null || Number.isSafeInteger(minor)) return null;
  return `“${String(input).trim()}” is too large: ${limitText(currency)}`;
}

const limitText = (currency: string | null) => `an amount can be at most ${largestAmount(currency)}`;

/** Minor units worked out from typed figures (shares × price), failing when they are too large to keep exactly. */
export function checkedMinor(minor: number, currency: string | null = "USD"): number {
  if (!Number.isSafeInteger(minor)) throw new Error(`The amount worked out is too large: ${limitText(currency)}`);
  return minor;
}

/** `parseTypedMoney` of a typed amount, failing with `amountLimitError`'s message when the amount is too large. */
export function typedMoney(input: string | number | null | undefined, currency: string | null = "USD"): number | null {
  const limit = amountLimitError(input, currency);
  if (limit !== null) throw new Error(limit);
  return parseTypedMoney(input, currency);
}

const leadingNumber = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/;

/** A finite decimal number read from the start of a text ("12.5%" gives 12.5), or null. */
export function parseNumber(input: string | number | null | undefined): number | null {
  if (input === null || input === undefined) return null;
  const text = String(input).replace(/[$,\s]/gu, "");
  const match = leadingNumber.exec(text);
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}

const typedExponent = /[eE][+-]?\d+$/;

/**
 * A number a person typed (shares, a price, a rate, a count), written as a typed amount is, with
 * its commas read the same way ("1,5" is 1.5, "1,500" is 1500, "0,50,5" null), an exponent or a
 * percent sign allowed after it ("1e3", "6,5 %"); null for anything else or a number out of range.
 */
export function parseTypedNumber(input: string | number | null | undefined): number | null {
  if (input === null || input === undefined) return null;
  const text = String(input).trim().replace(/%$/, "");
  const exponent = typedExponent.exec(text)?.[0] ?? "";
  const written = readDecimal(text.slice(0, text.length - exponent.length), 2, "typed");
  if (written === null) return null;
  const value = Number(`${written.negative ? "-" : ""}${written.text}${exponent}`);
  return Number.isFinite(value) ? value + 0 : null;
}

const formatters = new Map<string, Intl.NumberFormat>();

function formatter(currency: string | null, withSign: boolean): Intl.NumberFormat {
  const code = currency ?? "USD";
  const key = `${withSign ? "$" : "#"}${code}`;
  let found = formatters.get(key);
  if (!found) {
    const digits = currencyDigits(code);
    found = new Intl.NumberFormat("en-US", {
      ...(withSign ? { style: "currency", currency: code } : { style: "decimal" }),
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    });
    formatters.set(key, found);
  }
  return found;
}

/** Display text with the currency's en-US sign ("-$1,234.56", "¥1,235"). */
export function formatMoney(minor: number, currency: string | null = "USD"): string {
  return formatter(currency, true).format(fromMinor(minor, currency));
}

/** Display text without a currency sign ("-0.50", "1,234,567"). */
export function formatAmount(minor: number, currency: string | null = "USD"): string {
  return formatter(currency, false).format(fromMinor(minor, currency));
}

/** An amount as an entry field shows it: the currency's digits, a point, no grouping and no sign of the currency. */
export function plainAmount(minor: number, currency: string): string {
  return formatAmount(minor, currency).replaceAll(",", "");
}

export function sum(values: readonly number[]): number {
  let total = 0;
  for (const v of values) total += v;
  return total;
}
