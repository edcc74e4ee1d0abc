// The Alpha Vantage client: the latest quote of each symbol of a run, and the recent daily closes
// of one symbol, with the user's own key. A run asks at most 25 symbols (the free daily allowance)
// and waits 1200 ms after each answer before the next request, one request at a time.

import { errorMessage } from "../core/errorMessage";
import { cleanServiceText } from "../platform/cleanServiceText";
import type { PriceQuote } from "./priceCsv";
import { parseDailySeries, parseGlobalQuote, QuoteError } from "./quoteAnswers";
import type { QuoteBatch, QuoteProvider } from "./quoteProvider";
import type { ServiceHttp } from "../platform/serviceHttp";

export const quoteEndpoint = "https://www.alphavantage.co/query";
export const quoteRequestLimit = 25;
const requestSpacingMs = 1200;
const keyForm = /^[A-Za-z0-9]{6,64}$/;
const accept = { Accept: "application/json" };

export interface ProviderOptions {
  sleep?: (ms: number) => Promise<void>;
  spacingMs?: number;
  maxRequests?: number;
}

const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** The endpoint with the parameters in order and the key last, as a form-encoded query. */
export function quoteUrl(params: readonly [string, string][], apiKey: string): string {
  return `${quoteEndpoint}?${new URLSearchParams([...params, ["apikey", apiKey]])}`;
}

/** Checks the key's form (nothing is sent); throws QuoteError for a malformed key. */
export function alphaVantageProvider(http: ServiceHttp, apiKey: string, options: ProviderOptions = {}): QuoteProvider {
  const key = apiKey.trim();
  if (!keyForm.test(key)) throw new QuoteError("That doesn’t look like an Alpha Vantage API key (letters and digits only).");
  const { sleep = wait, spacingMs = requestSpacingMs, maxRequests = quoteRequestLimit } = options;

  return {
    id: "alphavantage",
    name: "Alpha Vantage",
    async latest(symbols, progress) {
      const batch: QuoteBatch = { quotes: [], failed: [] };
      for (const [taken, symbol] of symbols.entries()) {
        if (taken >= maxRequests) {
          batch.stopped = `Stopped after ${maxRequests} requests (the free daily allowance). The rest: ${symbols.slice(taken).join(", ")}.`;
          break;
        }
        if (taken > 0) await sleep(spacingMs);
        try {
          const { status, body } = await http.request("GET", quoteUrl([["function", "GLOBAL_QUOTE"], ["symbol", symbol]], key), accept);
          const answer = parseGlobalQuote(symbol, body, status);
          if ("reason" in answer) batch.failed.push({ symbol, reason: answer.reason });
          else batch.quotes.push(answer);
        } catch (failure) {
          if (failure instanceof QuoteError) {
            batch.stopped = failure.message;
            break;
          }
          batch.failed.push({ symbol, reason: cleanServiceText(errorMessage(failure)) });
        }
        progress?.(taken + 1, symbols.length);
      }
      return batch;
    },
  };
}

/** The latest 100 daily closes of one symbol, oldest first. The key's form is not checked here. */
export async function dailyHistory(http: ServiceHttp, apiKey: string, symbol: string): Promise<PriceQuote[]> {
  const asked = symbol.trim().toUpperCase();
  const params: [string, string][] = [["function", "TIME_SERIES_DAILY"], ["symbol", asked], ["outputsize", "compact"]];
  const { status, body } = await http.request("GET", quoteUrl(params, apiKey.trim()), accept);
  return parseDailySeries(asked, body, status);
}
