// A file's prices weighed against the shares they would value once the file is imported. A reader
// can only weigh a price against one share; a buy of the same file, or shares the books already
// hold, can make a price that fits one share value the holding beyond the largest amount kept, and
// the holding would then show as nothing. Each account's holding of the security counts at the most
// it reaches: the books' holding there, moved by the file's ticked entries in date order. A price
// that does not fit is left out, with a warning in the readers' words.

import type { Db } from "../core/db";
import { largestAmount } from "../core/money";
import { nameKey } from "../core/nameKey";
import { plainDecimal } from "../core/plainDecimal";
import { countText } from "../kit/countText";
import { loadHoldings } from "../investments/holdings";
import { keepsValue } from "../investments/priceLimit";
import { findSecurity } from "../investments/securities";
import type { ParsedImport, ParsedInv, ParsedPrice } from "./parsedImport";

/** An account the file's entries go to: the books' one (when it has an id), its currency, and the ticked entries. */
export interface HoldingAccount {
  id?: number;
  currency: string;
  entries: readonly ParsedInv[];
}

interface Held {
  qty: number;
  currency: string;
}

/** How an entry moves the shares held: a split multiplies them, the other actions add or take away. */
function moved(qty: number, entry: ParsedInv): number {
  const n = entry.qty ?? 0;
  if (entry.action === "split") return qty * n;
  if (entry.action === "buy" || entry.action === "shrsin" || entry.action === "reinv") return qty + n;
  if (entry.action === "sell" || entry.action === "shrsout") return qty - n;
  return qty;
}

/** The most shares of each security (by lower-cased name) an account of the file reaches, from what it holds in the books. */
function filePeaks(account: HoldingAccount, booked: (security: string) => number): Map<string, number> {
  const entries = [...account.entries];
  entries.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const held = new Map<string, number>();
  const peaks = new Map<string, number>();
  for (const entry of entries) {
    const key = nameKey(entry.security);
    const qty = moved(held.get(key) ?? booked(entry.security), entry);
    held.set(key, qty);
    peaks.set(key, Math.max(peaks.get(key) ?? 0, Math.abs(qty)));
  }
  return peaks;
}

function leftOutText(price: ParsedPrice, held: Held): string {
  const shares = countText(held.qty, "share", "shares");
  return `Price "${plainDecimal(price.price)}" of ${price.security} on ${price.date} left out: the ${shares} held after the import would be worth more than the largest amount kept (${largestAmount(held.currency)})`;
}

/** The parsed file with the prices that fit the shares held after the import; the same file when all of them fit. */
export async function withPricesThatFit(db: Db, parsed: ParsedImport, accounts: readonly HoldingAccount[]): Promise<ParsedImport> {
  if (parsed.prices.length === 0) return parsed;
  const books = await loadHoldings(db);
  const ids = new Map<string, number | null>();
  const securityId = async (name: string) => {
    const key = nameKey(name);
    if (!ids.has(key)) ids.set(key, await findSecurity(db, { name }));
    return ids.get(key) ?? null;
  };
  const held = new Map<string, Held[]>();
  const hold = (security: string, h: Held) => held.set(nameKey(security), [...(held.get(nameKey(security)) ?? []), h]);
  for (const name of new Set(parsed.prices.map((p) => p.security))) {
    const id = await securityId(name);
    for (const h of books) if (h.securityId === id) hold(name, h);
  }
  for (const account of accounts) {
    const bookedHere = new Map<string, number>();
    for (const name of new Set(account.entries.map((e) => e.security))) {
      const id = await securityId(name);
      bookedHere.set(name, books.find((h) => h.accountId === account.id && h.securityId === id)?.qty ?? 0);
    }
    for (const [security, qty] of filePeaks(account, (name) => bookedHere.get(name) ?? 0)) hold(security, { qty, currency: account.currency });
  }
  const warnings: string[] = [];
  const prices = parsed.prices.filter((price) => {
    const over = (held.get(nameKey(price.security)) ?? []).find((h) => !keepsValue(price.price, h.qty, h.currency));
    if (over) warnings.push(leftOutText(price, over));
    return !over;
  });
  return warnings.length === 0 ? parsed : { ...parsed, prices, warnings: [...parsed.warnings, ...warnings] };
}
