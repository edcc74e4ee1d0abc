// A loan's bill: the split schedule made from the loan, known by its split that transfers the
// principal into the loan's account, which is all a stored file needs to hold. A loan has one bill,
// since a second would pay every instalment twice. The bill ends with the loan: the entry that pays
// the loan off removes it, and the bill of a loan paid off in its register is no longer due.

import type { Db } from "../core/db";
import { formatMoney } from "../core/money";
import { everyLabel } from "./dueDates";
import { owedFromBalance } from "./loanStatus";
import type { Recurring } from "./recurring";

/** One row per split of schedule `r` that transfers, its target account in `j.value`; a stored text that is not JSON has none. */
const transferSplits = "json_tree(CASE WHEN json_valid(r.splits) THEN r.splits ELSE '[]' END) j";

/** The schedules with a split that transfers into the account `loan` (an SQL expression) names. */
const paysLoan = (loan: string) => `SELECT r.id FROM recurring r, ${transferSplits} WHERE j.key = 'transferAccountId' AND j.value = ${loan}`;

/** The loan's bills, the earliest due first; more than one only in a file written before a loan had one bill. */
export function loanBills(db: Db, loanAccountId: number): Promise<Recurring[]> {
  return db.query<Recurring>(`SELECT * FROM recurring WHERE id IN (${paysLoan("?")}) ORDER BY next_date, payee`, [loanAccountId]);
}

/** Removes the loan's bills; runs inside the caller's transaction. */
export async function removeLoanBills(db: Db, loanAccountId: number): Promise<void> {
  await db.run(`DELETE FROM recurring WHERE id IN (${paysLoan("?")})`, [loanAccountId]);
}

/**
 * The loans (accounts of type loan, or with loan terms) into which no payment is to be suggested:
 * those paid off, and those a schedule already pays, through a loan bill's split or as its transfer.
 */
export async function loansPaidOrBilled(db: Db): Promise<number[]> {
  const loans = await db.query<{ id: number; b: number; type: string; billed: number }>(
    "SELECT a.id, a.balance_cached AS b, a.type, " +
      `EXISTS (${paysLoan("a.id")}) OR EXISTS (SELECT 1 FROM recurring r WHERE r.transfer_account_id = a.id) AS billed ` +
      "FROM accounts a WHERE a.type = 'loan' OR a.id IN (SELECT account_id FROM loans)",
  );
  return loans.filter((loan) => loan.billed || owedFromBalance(loan.b, loan.type) <= 0).map((loan) => loan.id);
}

/** The ids of the bills whose loan (one with terms) is no longer owed. */
export async function paidOffLoanBills(db: Db): Promise<Set<number>> {
  const bills = await db.query<{ id: number; b: number; type: string }>(
    `SELECT DISTINCT r.id, a.balance_cached AS b, a.type FROM recurring r, ${transferSplits} ` +
      "JOIN loans l ON l.account_id = j.value JOIN accounts a ON a.id = l.account_id WHERE j.key = 'transferAccountId'",
  );
  return new Set(bills.filter((bill) => owedFromBalance(bill.b, bill.type) <= 0).map((bill) => bill.id));
}

/** What the loan-payment dialog says of a loan's bill, and the refusal of a second one. */
export function loanBillText(loanName: string, bill: Recurring, fromName: string | undefined, currency: string): string {
  const from = fromName ?? "its account";
  return `${loanName} already has a bill: ${formatMoney(bill.amount, currency)} ${everyLabel(bill.freq, bill.every)} from ${from}, next due ${bill.next_date}.`;
}
