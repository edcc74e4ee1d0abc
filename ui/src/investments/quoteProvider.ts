// A market-quote source as a quote run sees it: the latest price of each symbol asked, in order,
// with the symbols that found none and, when the source ended early, why.

import type { PriceQuote } from "./priceCsv";

export interface QuoteFailure {
  symbol: string;
  reason: string;
}

export interface QuoteBatch {
  /** One per symbol priced, in asking order. */
  quotes: PriceQuote[];
  failed: QuoteFailure[];
  /** Why the run ended before the last symbol. */
  stopped?: string;
}

export interface QuoteProvider {
  id: string;
  name: string;
  latest(symbols: readonly string[], progress?: (done: number, total: number) => void): Promise<QuoteBatch>;
}
