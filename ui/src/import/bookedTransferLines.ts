// A split entry's transfer line whose other side an earlier import booked already: the entry's own
// account holds that side as a whole entry, a transfer with the line's account of the line's amount
// on its date. Such a line is booked already, as a whole line that the books hold is a duplicate:
// the entry is imported without it, or not at all when every line is; each booked entry answers
// one line. So the order in which the files of two accounts are imported never changes the books.
// The host's staging drops the same lines and says so in the same words.

import type { Db } from "../core/db";
import { plainAmount } from "../core/money";
import { pushTo } from "./listMap";
import type { ParsedTxn } from "./parsedImport";

/** A booked whole entry that is a transfer: its account's other side of that transfer. */
export interface BookedTransfer {
  id: number;
  date: string;
  amount: number;
  /** The name of the account it is a transfer with. */
  other: string;
}

/** A transfer line of a split entry, with the key of the account it names and its amount in its own account's money. */
export interface SplitTransferLine {
  line: number;
  other: string;
  amount: number;
}

/** The whole entries of the account that are transfers, dated on one of the days, by "date|amount". */
export async function readBookedTransfers(db: Db, accountId: number, days: readonly string[]): Promise<Map<string, BookedTransfer[]>> {
  const byDayAmount = new Map<string, BookedTransfer[]>();
  if (days.length === 0) return byDayAmount;
  const rows = await db.query<BookedTransfer>(
    "SELECT t.id, t.date, t.amount, a.name AS other FROM transactions t JOIN splits s ON s.txn_id = t.id JOIN accounts a ON a.id = s.transfer_account_id " +
      "WHERE t.account_id = ? AND t.inv_id IS NULL AND t.date IN (SELECT value FROM json_each(?)) AND s.amount = t.amount " +
      "AND NOT EXISTS (SELECT 1 FROM splits o WHERE o.txn_id = t.id AND o.id <> s.id) ORDER BY t.id",
    [accountId, JSON.stringify([...new Set(days)])],
  );
  for (const row of rows) pushTo(byDayAmount, `${row.date}|${row.amount}`, row);
  return byDayAmount;
}

/** The note of an entry whose lines `lines` are booked already; `rest`: the entry is imported without them. */
export function bookedLinesNote(lines: readonly string[], rest: boolean): string {
  const one = lines.length === 1;
  return `${one ? "Line" : "Lines"} ${lines.join("; ")} booked already as the other side of ${one ? "a transfer" : "transfers"}` + (rest ? `: imported without ${one ? "it" : "them"}` : "");
}

/**
 * Takes for each of the entry's transfer lines the first booked entry not yet `used` that is its
 * other side (`key` gives an account name's key), and answers the entry without those lines with
 * the note that says so; the entry itself when no line is booked, and none when every line is.
 */
export function withoutBookedLines(
  item: ParsedTxn,
  lines: readonly SplitTransferLine[],
  booked: ReadonlyMap<string, readonly BookedTransfer[]>,
  used: Set<number>,
  key: (name: string) => string,
  currency: string,
): { item?: ParsedTxn; note?: string } {
  const splits = item.splits;
  if (!splits) return { item };
  // The lines booked already, each with its text in the note.
  const taken = new Map<number, string>();
  for (const { line, other, amount } of lines) {
    const found = booked.get(`${item.date}|${amount}`)?.find((b) => !used.has(b.id) && key(b.other) === other);
    if (!found) continue;
    used.add(found.id);
    taken.set(line, `[${splits[line].transfer}] ${plainAmount(amount, currency)}`);
  }
  if (taken.size === 0) return { item };
  const texts = [...taken.values()];
  if (taken.size === splits.length) return { note: bookedLinesNote(texts, false) };
  const kept = splits.filter((_, line) => !taken.has(line));
  const dropped = splits.filter((_, line) => taken.has(line)).reduce((total, s) => total + s.amount, 0);
  return { item: { ...item, amount: item.amount - dropped, splits: kept }, note: bookedLinesNote(texts, true) };
}
