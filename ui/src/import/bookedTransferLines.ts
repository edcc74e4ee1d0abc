// A transfer line whose other side an earlier import (or a hand entry) booked already: the entry's
// own account holds that side as a whole entry, a transfer with the line's account in the line's
// direction. Such a line is booked already, as a whole line that the books hold is a duplicate.
// Between accounts of one currency that side has the line's amount on its date, and only a split's
// lines are looked for here (a plain line is compared as any whole entry is). Between two
// currencies each bank converts at its own rate: the booked side is the line's when it lies on the
// line's date within a bank's spread of its amount; one a few days off, or further off in amount,
// makes a possible duplicate, so the line is never booked twice in silence. The books keep the
// booked side's amount (the first file's conversion); the note names both.
// A split entry is imported without its booked lines, or not at all when every line is; a plain
// entry is a duplicate. Each booked entry answers one line. So the order in which the files of two
// accounts are imported never changes the books. The host's staging finds the same lines and says
// so in the same words.

import { addDays } from "../core/dates";
import type { Db } from "../core/db";
import { plainAmount } from "../core/money";
import { nameKey } from "../core/nameKey";
import { pushTo } from "./listMap";
import { entrySplits, type ParsedTxn } from "./parsedImport";
import type { PairedItem } from "./transferDay";
import { mirrorDays } from "./transferPairing";

/** A booked whole entry that is a transfer: its account's other side of that transfer. */
export interface BookedTransfer {
  id: number;
  date: string;
  amount: number;
  /** The name of the account it is a transfer with, and that account's currency. */
  other: string;
  currency: string;
}

/** An account's booked transfers by the key of the account each is with and its date ("key|date"), each list by id. */
export type BookedTransfers = Map<string, BookedTransfer[]>;

/** A transfer line of an entry, with the key of the account it names and its amount in its own account's money. */
export interface EntryTransferLine {
  line: number;
  other: string;
  amount: number;
}

/** Between two currencies the amounts of one transfer's sides may differ by this part of the booked one (5%): a bank's spread and fees. */
const spreadPart = 20;
const withinSpread = (amount: number, booked: number) => spreadPart * Math.abs(amount - booked) <= Math.abs(booked);

/** The whole entries of the account that are transfers, dated within a few days of one of the days. */
export async function readBookedTransfers(db: Db, accountId: number, days: readonly string[]): Promise<BookedTransfers> {
  const byDay: BookedTransfers = new Map();
  if (days.length === 0) return byDay;
  const near = new Set<string>();
  for (const day of new Set(days)) for (let n = -mirrorDays; n <= mirrorDays; n++) near.add(addDays(day, n));
  const rows = await db.query<BookedTransfer>(
    "SELECT t.id, t.date, t.amount, a.name AS other, a.currency FROM transactions t JOIN splits s ON s.txn_id = t.id JOIN accounts a ON a.id = s.transfer_account_id " +
      "WHERE t.account_id = ? AND t.inv_id IS NULL AND t.date IN (SELECT value FROM json_each(?)) AND s.amount = t.amount " +
      "AND NOT EXISTS (SELECT 1 FROM splits o WHERE o.txn_id = t.id AND o.id <> s.id) ORDER BY t.id",
    [accountId, JSON.stringify([...near])],
  );
  for (const row of rows) pushTo(byDay, `${nameKey(row.other)}|${row.date}`, row);
  return byDay;
}

/** The note of an entry whose lines `lines` are booked already; `rest`: the entry is imported without them. */
export function bookedLinesNote(lines: readonly string[], rest: boolean): string {
  const one = lines.length === 1;
  return `${one ? "Line" : "Lines"} ${lines.join("; ")} booked already as the other side of ${one ? "a transfer" : "transfers"}` + (rest ? `: imported without ${one ? "it" : "them"}` : "");
}

/** A booked line in a note: the account as the entry names it, the line's amount and, where they differ, the books'. */
const bookedLineText = (name: string | undefined, amount: number, booked: number, currency: string) =>
  `[${name}] ${plainAmount(amount, currency)}` + (booked === amount ? "" : ` (${plainAmount(booked, currency)} in the books)`);

/** The booked entry not yet `used` that is the line's other side on the entry's `date`: the nearest in amount, then the first by id. */
function bookedOnTheDay(booked: BookedTransfers, line: EntryTransferLine, date: string, used: ReadonlySet<number>, currency: string): BookedTransfer | undefined {
  let best: BookedTransfer | undefined;
  for (const b of booked.get(`${line.other}|${date}`) ?? []) {
    if (used.has(b.id)) continue;
    const fits = b.currency === currency ? b.amount === line.amount : Math.sign(b.amount) === Math.sign(line.amount) && withinSpread(line.amount, b.amount);
    if (fits && (!best || Math.abs(b.amount - line.amount) < Math.abs(best.amount - line.amount))) best = b;
  }
  return best;
}

/**
 * Takes for each of a split entry's transfer lines the booked entry not yet `used` that is its
 * other side on the entry's date, and answers the entry without those lines with the note that
 * says so; the entry itself when no line is booked (or it has no splits), and none when every
 * line is. `currency`: the entry's account's.
 */
export function withoutBookedLines(
  item: ParsedTxn,
  lines: readonly EntryTransferLine[],
  booked: BookedTransfers,
  used: Set<number>,
  currency: string,
): { item?: ParsedTxn; note?: string } {
  const splits = item.splits;
  if (!splits) return { item };
  // The lines booked already, each with its text in the note.
  const taken = new Map<number, string>();
  for (const line of lines) {
    const found = bookedOnTheDay(booked, line, item.date, used, currency);
    if (!found) continue;
    used.add(found.id);
    taken.set(line.line, bookedLineText(splits[line.line].transfer, line.amount, found.amount, currency));
  }
  if (taken.size === 0) return { item };
  const texts = [...taken.values()];
  if (taken.size === splits.length) return { note: bookedLinesNote(texts, false) };
  const kept = splits.filter((_, line) => !taken.has(line));
  const dropped = splits.filter((_, line) => taken.has(line)).reduce((total, s) => total + s.amount, 0);
  return { item: { ...item, amount: item.amount - dropped, splits: kept }, note: bookedLinesNote(texts, true) };
}

/** An entry whose transfer lines may have their other sides booked near their date, with what they are looked for in. */
export interface NearLines {
  preview: PairedItem;
  lines: readonly EntryTransferLine[];
  booked: BookedTransfers;
  used: Set<number>;
  /** Its own account's. */
  currency: string;
  /** The note of the lines it is imported without, if any. */
  dropped?: string;
}

/**
 * Once every entry is checked against the books: takes for the transfer lines of the entries
 * still new the booked entries between two currencies within a few days, the nearest day first,
 * then the nearest amount, then the order of `entries` (the file's); each booked entry answers one
 * line. A plain entry whose other side is booked on its day within a bank's spread is a duplicate;
 * any other entry that found a side is a possible duplicate that names them.
 */
export function findNearOtherSides(entries: readonly NearLines[]): void {
  const found: { at: number; line: EntryTransferLine; booked: BookedTransfer; days: number; off: number }[] = [];
  entries.forEach(({ preview, lines, booked, used, currency }, at) => {
    if (preview.status !== "new") return;
    const near = Array.from({ length: 2 * mirrorDays + 1 }, (_, n) => addDays(preview.item.date, n - mirrorDays));
    for (const line of lines) {
      for (const [n, day] of near.entries()) {
        const days = Math.abs(n - mirrorDays);
        for (const b of booked.get(`${line.other}|${day}`) ?? []) {
          if (b.currency === currency || Math.sign(b.amount) !== Math.sign(line.amount) || used.has(b.id)) continue;
          found.push({ at, line, booked: b, days, off: Math.abs(b.amount - line.amount) });
        }
      }
    }
  });
  found.sort((x, y) => x.days - y.days || x.off - y.off || x.at - y.at || x.line.line - y.line.line || x.booked.id - y.booked.id);
  const answered = new Set<EntryTransferLine>();
  const byEntry = new Map<number, typeof found>();
  for (const f of found) {
    const { used } = entries[f.at];
    if (answered.has(f.line) || used.has(f.booked.id)) continue;
    answered.add(f.line);
    used.add(f.booked.id);
    pushTo(byEntry, f.at, f);
  }
  for (const [at, sides] of byEntry) {
    const { preview, currency, dropped } = entries[at];
    const splits = entrySplits(preview.item);
    const [first] = sides;
    if (!preview.item.splits && first.days === 0 && withinSpread(first.line.amount, first.booked.amount)) {
      const text = bookedLineText(splits[0].transfer, first.line.amount, first.booked.amount, currency);
      Object.assign(preview, { status: "duplicate", include: false, note: bookedLinesNote([text], false) });
      continue;
    }
    sides.sort((x, y) => x.line.line - y.line.line);
    const named = sides.map((s) => `${s.booked.date} [${splits[s.line.line].transfer}] ${plainAmount(s.booked.amount, currency)}`);
    const note = `Looks like ${named.join("; ")}, the other side of ${named.length === 1 ? "a transfer" : "transfers"} booked already` + (dropped ? `. ${dropped}` : "");
    Object.assign(preview, { status: "possible", include: false, note });
  }
}
