// Bank entries the bank changed after they were imported: a download brings an entry again under
// the bank id it was booked with, but with another amount or date (a tip added, a posting date
// put right). The preview shows such an entry apart. Ticked, the commit gives the booked
// transaction the bank's figures through the ordinary save, inside the import's change, so a
// transfer's other side follows and the import's undo puts the old figures back. Left as booked,
// it explains part of the difference the balance check finds.
//
// What changed is told from the bank's figures as the entry was imported, which the books keep
// with it, never from what a person made of the entry since: a correction in the register is no
// change of the bank's. An entry booked without them (before they were kept) is compared as booked.
// Where a person changed the entry and the bank then changed it too, the row names what the person
// changed and what the bank says now, and starts unticked: taking the bank's figures over the
// person's is a choice. Booked already as the bank now says, it has nothing to take.

import type { Db } from "../core/db";
import { formatAmount, roundHalfUp } from "../core/money";
import { touchesReconciled } from "../core/reconciledSides";
import { saveTransaction, type TxnInput, type TxnStatus } from "../core/transactions";
import type { PreviewAccount, PreviewItem } from "./importPreview";

/** A date and an amount in the account's minor units. */
export interface Figures {
  date: string;
  amount: number;
}

/** A booked transaction with the bank's figures for it when it was imported (null when not kept). */
export interface BookedEntry extends Figures {
  id: number;
  bank_date: string | null;
  bank_amount: number | null;
}

/** A booked transaction, the bank's figures for it when it was imported, and those it gives now. */
export interface BankChange {
  id: number;
  before: Figures;
  bank: Figures;
  /** What is booked now, when a person changed the entry since it was imported. */
  booked?: Figures;
}

/** A transaction of a bank download written by an import, with the bank's figures for it. */
export interface BookedFigures extends Figures {
  id: number;
}

/** The change of the booked transaction when the bank's figures differ from those it was imported with; none when they agree. */
const sameFigures = (a: Figures, b: Figures) => a.date === b.date && a.amount === b.amount;

export function bankChange(entry: BookedEntry, bank: Figures): BankChange | undefined {
  const booked = { date: entry.date, amount: entry.amount };
  const before = entry.bank_date !== null && entry.bank_amount !== null ? { date: entry.bank_date, amount: entry.bank_amount } : booked;
  if (sameFigures(before, bank) || sameFigures(booked, bank)) return undefined;
  return { id: entry.id, before, bank, ...(!sameFigures(booked, before) && { booked }) };
}

/** The figures of `figures` that differ from those of `other`, as a row shows them. */
function differing(figures: Figures, other: Figures, currency: string): string {
  const parts = [];
  if (figures.date !== other.date) parts.push(figures.date);
  if (figures.amount !== other.amount) parts.push(formatAmount(figures.amount, currency));
  return parts.join(", ");
}

export function bankChangeNote({ before, bank, booked }: BankChange, currency: string): string {
  if (booked) return `booked ${differing(booked, before, currency)} by hand; the bank now says ${differing(bank, booked, currency)}`;
  const parts = [];
  if (before.date !== bank.date) parts.push(`${before.date} → ${bank.date}`);
  if (before.amount !== bank.amount) parts.push(`${formatAmount(before.amount, currency)} → ${formatAmount(bank.amount, currency)}`);
  return `changed since it was imported: ${parts.join(", ")}`;
}

/** Figures per statement: well inside what one statement may carry. */
const figuresPerStatement = 5000;

/** Keeps the bank's figures with the transactions an import wrote. */
export async function recordBankFigures(db: Db, figures: readonly BookedFigures[]): Promise<void> {
  for (let at = 0; at < figures.length; at += figuresPerStatement) {
    const part = figures.slice(at, at + figuresPerStatement).map((f) => [f.id, f.date, f.amount]);
    await db.run(
      "UPDATE transactions SET bank_date = json_extract(f.value, '$[1]'), bank_amount = json_extract(f.value, '$[2]') FROM json_each(?) AS f WHERE transactions.id = json_extract(f.value, '$[0]')",
      [JSON.stringify(part)],
    );
  }
}

const changesOf = (items: readonly PreviewItem[], ticked: boolean) => items.flatMap((i) => (i.change && i.include === ticked ? [i.change] : []));

/** The changes the user took: those of the ticked entries of every account. */
export function takenChanges(accounts: readonly PreviewAccount[]): BankChange[] {
  return accounts.flatMap((a) => changesOf(a.txns, true));
}

/** The changes of one account that the user left as booked. */
export function changesLeft(account: PreviewAccount): BankChange[] {
  return changesOf(account.txns, false);
}

/** The split amounts shared out anew in proportion to a new total, the last taking the remainder; unchanged for an unchanged total. */
function sharedOut(amounts: readonly number[], total: number, newTotal: number): number[] {
  const ratio = total === 0 ? 1 : newTotal / total;
  const shares = amounts.map((amount) => roundHalfUp(amount * ratio));
  shares[shares.length - 1] += newTotal - shares.reduce((sum, share) => sum + share, 0);
  return shares;
}

/** The booked transaction as the save rewrites it with the bank's date and amount; all else kept. */
async function rewriteOf(db: Db, change: BankChange): Promise<TxnInput> {
  const txn = await db.get<{ account_id: number; num: string | null; payee: string | null; memo: string | null; status: TxnStatus; amount: number }>(
    "SELECT t.account_id, t.num, p.name AS payee, t.memo, t.status, t.amount FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.id = ?",
    [change.id],
  );
  if (!txn) throw new Error("A transaction the bank changed is no longer in the books: read the download again.");
  const splits = await db.query<{ category_id: number | null; transfer_account_id: number | null; memo: string | null; amount: number }>(
    "SELECT category_id, transfer_account_id, memo, amount FROM all_splits WHERE txn_id = ? ORDER BY id",
    [change.id],
  );
  const amounts = sharedOut(splits.map((s) => s.amount), txn.amount, change.bank.amount);
  return {
    id: change.id,
    accountId: txn.account_id,
    date: change.bank.date,
    num: txn.num,
    payee: txn.payee,
    memo: txn.memo,
    status: txn.status,
    splits: splits.map((s, i) => ({ categoryId: s.category_id, transferAccountId: s.transfer_account_id, memo: s.memo, amount: amounts[i] })),
  };
}

/** Gives each booked transaction the bank's figures (its other sides following), and keeps them as the bank's; answers how many. */
export async function takeBankFigures(db: Db, changes: readonly BankChange[]): Promise<number> {
  for (const change of changes) {
    await saveTransaction(db, await rewriteOf(db, change));
    await recordBankFigures(db, [{ id: change.id, ...change.bank }]);
  }
  return changes.length;
}

/** How many of the changes would alter a reconciled transaction: the booked one or a transfer's other side. */
export async function reconciledAmong(db: Db, changes: readonly BankChange[]): Promise<number> {
  let reconciled = 0;
  for (const change of changes) if (await touchesReconciled(db, change.id, await rewriteOf(db, change))) reconciled++;
  return reconciled;
}

/**
 * What the changes left as booked explain of an account's difference from the bank's balance on a
 * date: the bank's figures counted in, the transactions' figures as the books hold them now
 * counted out (a transaction since given the bank's figures explains nothing). Answers how many
 * changes explain something, and their sum.
 */
export async function explainedByChanges(db: Db, changes: readonly BankChange[], date: string): Promise<{ count: number; amount: number }> {
  const held = new Map(
    (
      await db.query<Figures & { id: number }>("SELECT id, date, amount FROM transactions WHERE id IN (SELECT value FROM json_each(?))", [
        JSON.stringify(changes.map((c) => c.id)),
      ])
    ).map((row) => [row.id, row]),
  );
  const upTo = (figures: Figures | undefined) => (figures && figures.date <= date ? figures.amount : 0);
  let count = 0;
  let amount = 0;
  for (const change of changes) {
    const part = upTo(change.bank) - upTo(held.get(change.id));
    if (part === 0) continue;
    count++;
    amount += part;
  }
  return { count, amount };
}
