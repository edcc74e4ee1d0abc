// The loan-payment dialog's form: which accounts may pay, the categories it starts with, and the
// save, which makes the payment a split schedule of the paying account. Principal and interest are
// amounts of the loan's currency, so only accounts in that currency may pay.

import type { AccountRow } from "../../../core/accounts";
import { ensureCategoryPath, type CategoryRow } from "../../../core/categories";
import type { Db } from "../../../core/db";
import { typedMoney } from "../../../core/money";
import { billFromLoan } from "../../billFromLoan";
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

/** Schedules the loan's payment and answers the schedule's id; runs inside the caller's transaction. */
export async function scheduleLoanPayment(db: Db, loan: AccountRow, form: LoanPaymentForm): Promise<number> {
  const from = Number(form.from);
  if (form.from === "" || !(from > 0)) throw new Error("Pick the account the payment comes from");
  if (!/interest/i.test(form.interest)) {
    throw new Error('The interest category name must contain "interest" so later payments can be re-split');
  }
  const amount = typedMoney(form.escrow, loan.currency);
  const interestId = await ensureCategoryPath(db, form.interest, false);
  const escrow = amount ? { categoryId: await ensureCategoryPath(db, form.escrowCategory, false), amount } : null;
  return saveRecurring(db, await billFromLoan(db, loan.id, from, interestId, { escrow }));
}
