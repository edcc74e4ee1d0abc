// The texts of the online-quotes card and the history download: a run's result lines, the
// download button, the daily-limit warning, and where the key is kept.

import { countText, groupDigits } from "../../kit/countText";
import { quoteRequestLimit } from "../alphaVantage";
import type { PriceQuote } from "../priceCsv";
import type { QuoteRunResult } from "../quoteRun";
import type { SecretPlace } from "../../platform/secretStore";

export function downloadLabel(symbols: number): string {
  return `Download latest quotes (${countText(symbols, "symbol", "symbols")})`;
}

/** The warning when a run cannot ask every symbol, else null. */
export function allowanceWarning(symbols: number): string | null {
  if (symbols <= quoteRequestLimit) return null;
  return `${symbols} symbols is more than the free ${quoteRequestLimit} requests a day: the first ${quoteRequestLimit} are fetched, enter or import the rest.`;
}

/** What a run saved, each symbol that failed, and why the run stopped. Only a run that saved something is an undo step. */
export function runLines(result: QuoteRunResult): string[] {
  const undo = result.saved > 0 ? ` (Ctrl+Z undoes ${result.saved === 1 ? "it" : "them"})` : "";
  return [
    `Saved ${groupDigits(result.saved)} of ${countText(result.asked, "quote", "quotes")}${undo}.`,
    ...result.failed.map((f) => `${f.symbol}: ${f.reason}`),
    ...(result.stopped ? [result.stopped] : []),
  ];
}

/** Where the key is kept, and whether that deserves a warning. */
export function keyPlaceLine(where: SecretPlace, native: boolean): { text: string; warn: boolean } {
  if (where === "keychain") return { text: "🔒 The API key is kept in your system keychain, not in the data file.", warn: false };
  if (native) return { text: "No system keychain was available, so the API key is stored in your data file (not encrypted).", warn: true };
  return { text: "Browser mode: the key is stored in the in-memory data file.", warn: false };
}

/** The toast after "Download 100 days". */
export function historyToast(symbol: string, closes: readonly PriceQuote[]): string {
  if (closes.length === 0) return `Alpha Vantage sent no daily closes for ${symbol}.`;
  return `Saved ${countText(closes.length, "daily close", "daily closes")} for ${symbol} (${closes[0].date} → ${closes[closes.length - 1].date})`;
}
