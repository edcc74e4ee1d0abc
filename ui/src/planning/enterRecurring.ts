// Entering or skipping a schedule's next occurrence. Entering writes a real transaction on the
// schedule's date and moves the schedule one step, all or nothing; a loan payment is re-divided from
// the loan's balance before it is entered, and again for the next date once it has been, and the
// payment that pays the loan off ends the loan's bill in the same step. Given the
// due date the user saw, a second press (a double click, a stale page) finds the schedule moved on
// and is refused, rather than entering or skipping the occurrence after.

import type { Db } from "../core/db";
import { saveTransaction, type SplitInput } from "../core/transactions";
import { nextOccurrence } from "./dueDates";
import { removeLoanBills } from "./loanBills";
import { divideLoanPayment } from "./loanPaymentSplit";
import { recurringSplits, splitsAmount, type Recurring } from "./recurring";

async function readSchedule(db: Db, id: number, due: string | undefined): Promise<Recurring> {
  const rec = await db.get<Recurring>("SELECT * FROM recurring WHERE id = ?", [id]);
  if (!rec) throw new Error("This schedule no longer exists");
  if (due !== undefined && rec.next_date !== due) throw new Error(`The occurrence due ${due} is already entered or skipped`);
  return rec;
}

/** The splits with every category that no longer exists left uncategorised. */
async function withLiveCategories(db: Db, splits: SplitInput[]): Promise<SplitInput[]> {
  const ids = [...new Set(splits.flatMap((s) => (s.categoryId != null ? [s.categoryId] : [])))];
  if (ids.length === 0) return splits;
  const live = new Set(
    (await db.query<{ id: number }>(`SELECT id FROM categories WHERE id IN (${ids.map(() => "?").join(",")})`, ids)).map((r) => r.id),
  );
  return splits.map((s) => (s.categoryId != null && !live.has(s.categoryId) ? { ...s, categoryId: null } : s));
}

/** Enters the next occurrence (the one due on `due`, when given) and answers the new transaction's id. */
export function enterRecurring(db: Db, id: number, due?: string): Promise<number> {
  return db.tx(async (t) => {
    const rec = await readSchedule(t, id, due);
    const stored = recurringSplits(rec);
    let splits: SplitInput[];
    if (stored) {
      splits = await withLiveCategories(t, stored);
      const payment = await divideLoanPayment(t, splits, rec.next_date, rec.account_id);
      if (payment.kind === "paid off") throw new Error("The loan is paid off");
      if (payment.kind === "divided") splits = payment.splits;
    } else {
      splits = [{ categoryId: rec.category_id, transferAccountId: rec.transfer_account_id, amount: rec.amount }];
    }
    const txnId = await saveTransaction(t, {
      accountId: rec.account_id,
      date: rec.next_date,
      payee: rec.payee,
      memo: rec.memo,
      splits,
    });
    const next = nextOccurrence(rec);
    await t.run("UPDATE recurring SET next_date = ? WHERE id = ?", [next, id]);
    if (stored) {
      const after = await divideLoanPayment(t, splits, next, rec.account_id);
      if (after.kind === "paid off") await removeLoanBills(t, after.loanAccountId);
      if (after.kind === "divided") {
        await t.run("UPDATE recurring SET splits = ?, amount = ? WHERE id = ?", [JSON.stringify(after.splits), splitsAmount(after.splits), id]);
      }
    }
    return txnId;
  });
}

/** Moves the schedule one step (from `due`, when given) without entering anything; runs inside the caller's transaction. */
export async function skipRecurring(db: Db, id: number, due?: string): Promise<void> {
  const rec = await readSchedule(db, id, due);
  await db.run("UPDATE recurring SET next_date = ? WHERE id = ?", [nextOccurrence(rec), id]);
}
