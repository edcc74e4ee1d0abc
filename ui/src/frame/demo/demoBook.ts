// What every step of the demonstration data works with: the open transaction, the dates it is built
// around, the one generator, the ids of what the first steps created, and the rule that ordinary
// transactions dated after today are worked out but not written.

import { addDays, addMonths } from "../../core/dates";
import type { Db } from "../../core/db";
import { saveTransaction, type TxnInput } from "../../core/transactions";
import type { DemoAccountName, DemoCategory } from "./demoBooks";
import type { Draw } from "./seededRandom";

export interface DemoBook {
  db: Db;
  today: string;
  /** The first day of today's month, 24 months back. */
  start: string;
  draw: Draw;
  account(name: DemoAccountName): number;
  category(path: DemoCategory): number;
}

/** Day n of the month that begins on `month`. */
export function dayOf(month: string, n: number): string {
  return addDays(month, n - 1);
}

/** The first day of every month from `start`'s to `today`'s. */
export function demoMonths(book: Pick<DemoBook, "start" | "today">): string[] {
  const months: string[] = [];
  const last = `${book.today.slice(0, 7)}-01`;
  for (let month = book.start; month <= last; month = addMonths(month, 1)) months.push(month);
  return months;
}

/** Saves an ordinary transaction when it is dated on or before today; answers whether it did. */
export async function writeDemoTxn(book: DemoBook, txn: TxnInput): Promise<boolean> {
  if (txn.date > book.today) return false;
  await saveTransaction(book.db, txn);
  return true;
}

/** One split filed under a category. */
export function spending(book: DemoBook, accountId: number, date: string, payee: string, path: DemoCategory, amount: number): TxnInput {
  return { accountId, date, payee, splits: [{ categoryId: book.category(path), amount }] };
}

/** One transfer split to another account. */
export function transferTo(accountId: number, date: string, payee: string, to: number, amount: number): TxnInput {
  return { accountId, date, payee, splits: [{ transferAccountId: to, amount }] };
}
