// A loan's payment as a split schedule of the paying account: the principal as a transfer to the
// loan, the interest as an expense, and an escrow amount when there is one. The schedule keeps to
// the day of the loan's first payment, so a loan paid on the 31st is not pinned to the 28th when its
// next payment happens to fall in February. It starts after the payments already in the loan's
// register, so a payment entered ahead of its day is not scheduled again.

import { localToday } from "../core/dates";
import type { Db } from "../core/db";
import type { SplitInput } from "../core/transactions";
import { amortize, loanFrequencies } from "./amortize";
import { loanPaymentSplit } from "./loanPaymentSplit";
import { loadLoanTerms } from "./loanTerms";
import { splitsAmount, type RecurringInput } from "./recurring";

/** The memos of a loan bill's splits, by which its dialog knows them again. */
export const loanBillMemos = { principal: "Principal", interest: "Interest", escrow: "Escrow" } as const;

export interface BillFromLoanOptions {
  asOf?: string;
  escrow?: { categoryId: number; amount: number } | null;
}

export async function billFromLoan(
  db: Db,
  loanAccountId: number,
  fromAccountId: number,
  interestCategoryId: number,
  options: BillFromLoanOptions = {},
): Promise<RecurringInput> {
  const terms = await loadLoanTerms(db, loanAccountId);
  if (!terms) throw new Error("Save the loan terms first");
  const schedule = amortize(terms);
  const entered = await db.get<{ last: string | null }>("SELECT MAX(date) AS last FROM transactions WHERE account_id = ?", [loanAccountId]);
  const asOf = options.asOf ?? localToday();
  const after = entered?.last && entered.last > asOf ? entered.last : asOf;
  const row = schedule.rows.find((r) => r.date > after) ?? schedule.rows[schedule.rows.length - 1];
  const from = await db.get<{ currency: string }>("SELECT currency FROM accounts WHERE id = ?", [fromAccountId]);
  // Principal and interest are amounts of the loan's currency; paid from another they would be misread.
  if (from && from.currency !== terms.currency) {
    throw new Error(`Pay the loan from an account in ${terms.currency}, the loan's currency`);
  }
  const splits: SplitInput[] = [
    { transferAccountId: loanAccountId, amount: 0 - row.principal, memo: loanBillMemos.principal },
    { categoryId: interestCategoryId, amount: 0 - row.interest, memo: loanBillMemos.interest },
  ];
  const escrow = options.escrow;
  if (escrow && escrow.amount !== 0) splits.push({ categoryId: escrow.categoryId, amount: -Math.abs(escrow.amount), memo: loanBillMemos.escrow });
  const divided = (await loanPaymentSplit(db, splits, row.date, fromAccountId)) ?? splits;
  const freq = loanFrequencies.find((f) => f.perYear === terms.perYear)?.billFreq;
  if (!freq) throw new Error("Twice-yearly loan payments cannot be scheduled as a bill");
  const loan = await db.get<{ name: string }>("SELECT name FROM accounts WHERE id = ?", [loanAccountId]);
  return {
    account_id: fromAccountId,
    payee: loan?.name ?? "",
    category_id: null,
    transfer_account_id: null,
    memo: null,
    freq,
    next_date: row.date,
    amount: splitsAmount(divided),
    splits: divided,
    day: Number(terms.firstPayment.slice(8, 10)),
  };
}
