// The loan-payment dialog's form: which accounts may pay, the categories it starts with, and the
// save, which makes the payment a split schedule of the paying account. Principal and interest are
// amounts of the loan's currency, so only accounts in that currency may pay. A loan has one bill: a
// second is refused, and a replacement starts from the bill it replaces and goes on from its due date.

import type { AccountRow } from "../../../core/accounts";
import { ensureCategoryPath, type CategoryRow } from "../../../core/categories";
import { addDays } from "../../../core/dates";
import type { Db } from "../../../core/db";
import { plainAmount, typedMoney } from "../../../core/money";
import { billFromLoan, loanBillMemos } from "../../billFromLoan";
import { loanBills, loanBillText, removeLoanBills } from "../../loanBills";
import { recurringSplits, saveRecurring, type Recurring } from "../../recurring";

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

function loanPaymentDefaults(loan: AccountRow, accounts: readonly AccountRow[], cats: readonly CategoryRow[]): LoanPaymentForm {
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
 * What the dialog starts from: the loan's bill as it stands, when it has one, so that replacing it
 * changes only what was changed; else the defaults. What the bill no longer has (its paying
 * account closed, a category deleted) comes from the defaults.
 */
export function loanPaymentFormStart(
  loan: AccountRow,
  accounts: readonly AccountRow[],
  cats: readonly CategoryRow[],
  bill: Recurring | null = null,
): LoanPaymentForm {
  const defaults = loanPaymentDefaults(loan, accounts, cats);
  if (!bill) return defaults;
  const splits = recurringSplits(bill) ?? [];
  const split = (memo: string) => splits.find((s) => s.memo === memo && s.transferAccountId == null);
  const pathOf = (memo: string) => cats.find((c) => c.id === split(memo)?.categoryId)?.path;
  const escrow = split(loanBillMemos.escrow);
  const paying = payingAccounts(accounts, loan.currency).some((a) => a.id === bill.account_id);
  return {
    from: paying ? String(bill.account_id) : defaults.from,
    interest: pathOf(loanBillMemos.interest) ?? defaults.interest,
    escrow: escrow ? plainAmount(Math.abs(escrow.amount), loan.currency) : "",
    escrowCategory: pathOf(loanBillMemos.escrow) ?? defaults.escrowCategory,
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
