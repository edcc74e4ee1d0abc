// Reading Alpha Vantage's answers. A refusal (bad key, a reached limit), an HTTP error status or an
// unreadable answer makes further requests pointless and is a QuoteError; one symbol without a
// usable quote is only that symbol's failure. Every text of the service is made plain, and a date
// is taken only when it is a real "YYYY-MM-DD" date. A price is a plain decimal number: "1e400" or
// "185.25 USD" is no price at all, never the 1 or the 185.25 it begins with.

import { isDateText } from "../core/dates";
import { readPlainDecimal } from "../core/plainDecimal";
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

const refusesKey = (text: string) => /api ?key/i.test(text) && /invalid|claim|missing/i.test(text);
const keyRefusal = (text: string) => new QuoteError(`Alpha Vantage rejected the API key: ${text}`);

function refusal(notice: string): QuoteError {
  if (refusesKey(notice)) return keyRefusal(notice);
  if (/rate limit|requests per day|per minute|frequency/i.test(notice)) return new QuoteError(`Alpha Vantage limit reached: ${notice}`);
  return new QuoteError(`Alpha Vantage: ${notice}`);
}

/** The answer's object, or a QuoteError for an error status, unreadable JSON, a notice or an error message that refuses the key. */
export function readQuoteAnswer(body: string, status: number): Answer {
  if (status !== 200) throw new QuoteError(`Alpha Vantage answered HTTP ${status}. Try again later.`);
  const answer = jsonObjectOf(body);
  if (!answer) throw new QuoteError("Alpha Vantage returned an unreadable response.");
  const notice = cleanServiceText("Information" in answer ? answer.Information : answer.Note);
  if (notice) throw refusal(notice);
  // The service refuses a bad key under "Error Message" too; every further symbol would be refused alike.
  const error = cleanServiceText(answer["Error Message"]);
  if (refusesKey(error)) throw keyRefusal(error);
  return answer;
}

/** The value's text (empty for none) read as a plain decimal number, else NaN. */
const priceNumber = (value: unknown) => readPlainDecimal(value === null || value === undefined ? "" : String(value).trim());

/** A price the service wrote: given, but no plain decimal number. */
const unreadable = (value: unknown) => Number.isNaN(priceNumber(value)) && cleanServiceText(value) !== "";

/** The value as a plain decimal number above 0, else null. */
export function positivePrice(value: unknown): number | null {
  const price = priceNumber(value);
  return price > 0 ? price : null;
}

/** The latest quote of one symbol, or the reason there is none. */
export function parseGlobalQuote(symbol: string, body: string, status = 200): PriceQuote | { reason: string } {
  const answer = readQuoteAnswer(body, status);
  if ("Error Message" in answer) return { reason: cleanServiceText(answer["Error Message"]) || "error" };
  const quote = answer["Global Quote"];
  if (!isJsonObject(quote)) return { reason: "no quote for this symbol" };
  const written = quote["05. price"];
  if (unreadable(written)) return { reason: `no quote for this symbol (unreadable price “${cleanServiceText(written)}”)` };
  const price = positivePrice(written);
  const date = quote["07. latest trading day"];
  if (price === null || !isDateText(date)) return { reason: "no quote for this symbol" };
  return { symbol, date, price };
}

/** The daily closes of one symbol, oldest first; closes that are not above 0 are left out, and one that is no number fails the whole series. */
export function parseDailySeries(symbol: string, body: string, status = 200): PriceQuote[] {
  const answer = readQuoteAnswer(body, status);
  const series = answer["Time Series (Daily)"];
  if ("Error Message" in answer || !isJsonObject(series)) throw new QuoteError(`Alpha Vantage has no daily history for ${symbol}.`);
  const quotes: PriceQuote[] = [];
  for (const [date, day] of Object.entries(series)) {
    if (!isDateText(date) || !isJsonObject(day)) continue;
    const close = day["4. close"];
    if (unreadable(close)) {
      throw new QuoteError(`Alpha Vantage sent an unreadable close for ${symbol} on ${date}: “${cleanServiceText(close)}”. Nothing was saved.`);
    }
    const price = positivePrice(close);
    if (price !== null) quotes.push({ symbol, date, price });
  }
  return quotes.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
