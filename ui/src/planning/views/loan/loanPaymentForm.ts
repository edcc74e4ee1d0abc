// The loan-payment dialog's form: which accounts may pay, the categories it starts with, and the
// save, which makes the payment a split schedule of the paying account. Principal and interest are
// amounts of the loan's currency, so only accounts in that currency may pay. A loan has one bill: a
// second is refused, and a replacement goes on from the due date of the bill it replaces.

import type { AccountRow } from "../../../core/accounts";
import { ensureCategoryPath, type CategoryRow } from "../../../core/categories";
import { addDays } from "../../../core/dates";
import type { Db } from "../../../core/db";
import { typedMoney } from "../../../core/money";
import { billFromLoan } from "../../billFromLoan";
import { loanBills, loanBillText, removeLoanBills } from "../../loanBills";
import { saveRecurring } from "../../recurring";

const payingTypes = ["checking", "savings", "cash"];

export interface LoanPaymentForm {
  /** The paying account's id as text; empty when there is none. */
  from: string;
  interest: string;
  escrow: string;
  escrowCategory: string;
}

export function payingAccounts(accounts: readonly AccountRow[], currency: string): AccountRow[] {
  return accounts.filter((a) => !a.closed && payingTypes.includes(a.type) && a.currency === currency);
}

export function isMortgage(loanName: string): boolean {
  return /mortgage|home/i.test(loanName);
}

export function loanPaymentFormStart(loan: AccountRow, accounts: readonly AccountRow[], cats: readonly CategoryRow[]): LoanPaymentForm {
  const mortgage = isMortgage(loan.name);
  const first = payingAccounts(accounts, loan.currency)[0];
  const known = cats.find((c) => /mortgage interest/i.test(c.path));
  return {
    from: first ? String(first.id) : "",
    interest: known?.path ?? (mortgage ? "Housing:Mortgage Interest" : "Interest Exp"),
    escrow: "",
    escrowCategory: mortgage ? "Housing:Escrow" : "Fees",
  };
}

/**
 * Schedules the loan's payment, in place of its bill when `replace` is set, and answers the
 * schedule's id; runs inside the caller's transaction.
 */
export async function scheduleLoanPayment(db: Db, loan: AccountRow, form: LoanPaymentForm, replace = false): Promise<number> {
  const [bill] = await loanBills(db, loan.id);
  if (bill && !replace) {
    const payer = await db.get<{ name: string }>("SELECT name FROM accounts WHERE id = ?", [bill.account_id]);
    throw new Error(loanBillText(loan.name, bill, payer?.name, loan.currency));
  }
  const from = Number(form.from);
  if (form.from === "" || !(from > 0)) throw new Error("Pick the account the payment comes from");
  if (!/interest/i.test(form.interest)) {
    throw new Error('The interest category name must contain "interest" so later payments can be re-split');
  }
  const amount = typedMoney(form.escrow, loan.currency);
  if (amount === null && form.escrow.trim() !== "") throw new Error(`Escrow: “${form.escrow.trim()}” is not an amount`);
  const interestId = await ensureCategoryPath(db, form.interest, false);
  const escrow = amount ? { categoryId: await ensureCategoryPath(db, form.escrowCategory, false), amount } : null;
  if (bill) await removeLoanBills(db, loan.id);
  const asOf = bill ? addDays(bill.next_date, -1) : undefined;
  return saveRecurring(db, await billFromLoan(db, loan.id, from, interestId, { escrow, asOf }));
}
