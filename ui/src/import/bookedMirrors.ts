// A new transfer line left alone books an other side of its own in the account it names. When that
// account, kept in the same currency, holds already an entry of the opposite amount a few days
// from the line, that entry is most likely the line's other side, booked by an earlier file or by
// hand on another day: the line is booked as it is (pairing stays on the date), and the preview
// says so. Each booked entry is named for one line: the nearest, then the first by id. The host's
// staging tells the same lines in the same words.

import type { AccountRow } from "../core/accounts";
import { addDays, daysBetween } from "../core/dates";
import type { Db } from "../core/db";
import { plainAmount } from "../core/money";
import { nameKey } from "../core/nameKey";
import { pushTo } from "./listMap";
import type { TransferLine } from "./transferDay";
import { mirrorDays, otherSideBookedAlready } from "./transferPairing";

interface BookedEntry {
  id: number;
  date: string;
  amount: number;
  payee: string | null;
}

/** Warns of each line of `alone` (in the order of the file) whose mirror the books hold. */
export async function warnBookedMirrors(db: Db, accounts: readonly AccountRow[], alone: readonly TransferLine[], warnings: string[]): Promise<void> {
  const byKey = new Map<string, AccountRow>();
  for (const a of accounts) if (!byKey.has(nameKey(a.name))) byKey.set(nameKey(a.name), a);
  /** The account of the books the line names, when it is kept in the line's currency. */
  const named = (line: TransferLine) => {
    const other = byKey.get(line.other);
    return other?.currency === line.currency ? other : undefined;
  };
  const toAccount = new Map<AccountRow, TransferLine[]>();
  for (const line of alone) {
    const other = named(line);
    if (other) pushTo(toAccount, other, line);
  }
  // By account and amount, each list by id.
  const booked = new Map<string, BookedEntry[]>();
  for (const [account, lines] of toAccount) for (const e of await readNear(db, account.id, lines)) pushTo(booked, `${account.id}|${e.amount}`, e);
  const told = new Set<number>();
  for (const line of alone) {
    const other = named(line);
    if (!other) continue;
    const near = (booked.get(`${other.id}|${-line.amount}`) ?? []).filter((e) => !told.has(e.id) && distance(e, line) <= mirrorDays);
    const nearest = near.reduce<BookedEntry | undefined>((best, e) => (best && distance(best, line) <= distance(e, line) ? best : e), undefined);
    if (!nearest) continue;
    told.add(nearest.id);
    const entry = [other.name, plainAmount(nearest.amount, other.currency), nearest.payee?.trim()].filter(Boolean).join(" ");
    warnings.push(otherSideBookedAlready(line, entry, nearest.date));
  }
}

const distance = (e: BookedEntry, line: TransferLine) => Math.abs(daysBetween(e.date, line.preview.item.date));

/** The account's bank entries of the lines' opposite amounts within a few days of their dates, by id. */
async function readNear(db: Db, accountId: number, lines: readonly TransferLine[]): Promise<BookedEntry[]> {
  const dates = lines.map((l) => l.preview.item.date).sort();
  return db.query<BookedEntry>(
    "SELECT t.id, t.date, t.amount, p.name AS payee FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id " +
      "WHERE t.account_id = ? AND t.inv_id IS NULL AND t.date BETWEEN ? AND ? AND t.amount IN (SELECT value FROM json_each(?)) ORDER BY t.id",
    [accountId, addDays(dates[0], -mirrorDays), addDays(dates[dates.length - 1], mirrorDays), JSON.stringify([...new Set(lines.map((l) => -l.amount))])],
  );
}
