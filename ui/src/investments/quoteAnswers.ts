// Reading Alpha Vantage's answers. A refusal (bad key, a reached limit), an HTTP error status or an
// unreadable answer makes further requests pointless and is a QuoteError; one symbol without a
// usable quote is only that symbol's failure. Every text of the service is made plain, and a date
// is taken only when it is a real "YYYY-MM-DD" date.

import { isDateText } from "../core/dates";
import { cleanServiceText } from "../platform/cleanServiceText";
import { isJsonObject, jsonObjectOf } from "../platform/jsonObject";
import type { PriceQuote } from "./priceCsv";

/** An answer that ends a run; its message is written for the user. */
export class QuoteError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "QuoteError";
  }
}

type Answer = Record<string, unknown>;

function refusal(notice: string): QuoteError {
  if (/api ?key/i.test(notice) && /invalid|claim|missing/i.test(notice)) return new QuoteError(`Alpha Vantage rejected the API key: ${notice}`);
  if (/rate limit|requests per day|per minute|frequency/i.test(notice)) return new QuoteError(`Alpha Vantage limit reached: ${notice}`);
  return new QuoteError(`Alpha Vantage: ${notice}`);
}

/** The answer's object, or a QuoteError for an error status, unreadable JSON or a notice. */
export function readQuoteAnswer(body: string, status: number): Answer {
  if (status !== 200) throw new QuoteError(`Alpha Vantage answered HTTP ${status}. Try again later.`);
  const answer = jsonObjectOf(body);
  if (!answer) throw new QuoteError("Alpha Vantage returned an unreadable response.");
  const notice = cleanServiceText("Information" in answer ? answer.Information : answer.Note);
  if (notice) throw refusal(notice);
  return answer;
}

const leadingDecimal = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;

/** The longest leading decimal number of the value's text when it is above 0, else null. */
export function positivePrice(value: unknown): number | null {
  const match = leadingDecimal.exec(value === null || value === undefined ? "" : String(value).trim());
  const price = match ? Number(match[0]) : NaN;
  return Number.isFinite(price) && price > 0 ? price : null;
}

/** The latest quote of one symbol, or the reason there is none. */
export function parseGlobalQuote(symbol: string, body: string, status = 200): PriceQuote | { reason: string } {
  const answer = readQuoteAnswer(body, status);
  if ("Error Message" in answer) return { reason: cleanServiceText(answer["Error Message"]) || "error" };
  const quote = answer["Global Quote"];
  if (!isJsonObject(quote)) return { reason: "no quote for this symbol" };
  const price = positivePrice(quote["05. price"]);
  const date = quote["07. latest trading day"];
  if (price === null || !isDateText(date)) return { reason: "no quote for this symbol" };
  return { symbol, date, price };
}

/** The daily closes of one symbol, oldest first; closes that are not above 0 are left out. */
export function parseDailySeries(symbol: string, body: string, status = 200): PriceQuote[] {
  const answer = readQuoteAnswer(body, status);
  const series = answer["Time Series (Daily)"];
  if ("Error Message" in answer || !isJsonObject(series)) throw new QuoteError(`Alpha Vantage has no daily history for ${symbol}.`);
  const quotes: PriceQuote[] = [];
  for (const [date, day] of Object.entries(series)) {
    const price = isDateText(date) && isJsonObject(day) ? positivePrice(day["4. close"]) : null;
    if (price !== null) quotes.push({ symbol, date, price });
  }
  return quotes.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
