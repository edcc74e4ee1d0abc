// A loan account's saved terms, one `loans` row per account. Terms are checked by computing their
// schedule before anything is written, and the stored term is the schedule's own row count.

import type { Db } from "../core/db";
import { amortize, type LoanTerms } from "./amortize";

export interface LoanRow {
  account_id: number;
  principal: number;
  rate: number;
  periods: number;
  per_year: number;
  first_payment: string;
  payment: number | null;
  io_periods: number | null;
  currency: string;
}

/** The account types that can carry loan terms; an asset account is money lent. */
export const loanAccountTypes: readonly string[] = ["loan", "liability", "asset"];

export function loanTermsFromRow(row: LoanRow): LoanTerms {
  return {
    accountId: row.account_id,
    principal: row.principal,
    rate: row.rate,
    periods: row.periods,
    perYear: row.per_year,
    firstPayment: row.first_payment,
    payment: row.payment,
    currency: row.currency,
    ioPeriods: row.io_periods ?? 0,
  };
}

export async function loadLoanTerms(db: Db, accountId: number): Promise<LoanTerms | null> {
  const row = await db.get<LoanRow>(
    "SELECT l.*, a.currency FROM loans l JOIN accounts a ON a.id = l.account_id WHERE l.account_id = ?",
    [accountId],
  );
  return row ? loanTermsFromRow(row) : null;
}

/** Stores the terms of a loan, liability or asset (money lent) account; `extra` is never stored. */
export async function saveLoanTerms(db: Db, accountId: number, terms: LoanTerms): Promise<void> {
  const schedule = amortize(terms);
  await db.tx(async (t) => {
    const account = await t.get<{ type: string }>("SELECT type FROM accounts WHERE id = ?", [accountId]);
    if (!account) throw new Error("No such account");
    if (!loanAccountTypes.includes(account.type)) {
      throw new Error("Loan terms can be saved on loan, liability or asset (money lent) accounts");
    }
    await t.run(
      "INSERT INTO loans (account_id, principal, rate, periods, per_year, first_payment, payment, io_periods) VALUES (?,?,?,?,?,?,?,?) " +
        "ON CONFLICT(account_id) DO UPDATE SET principal = excluded.principal, rate = excluded.rate, periods = excluded.periods, per_year = excluded.per_year, " +
        "first_payment = excluded.first_payment, payment = excluded.payment, io_periods = excluded.io_periods",
      [
        accountId,
        terms.principal,
        terms.rate,
        schedule.periods,
        terms.perYear,
        terms.firstPayment,
        terms.payment ?? null,
        terms.ioPeriods ?? 0,
      ],
    );
  }, "Save loan terms");
}

/** Schedules made from the loan stay; they simply stop being re-divided. */
export async function removeLoanTerms(db: Db, accountId: number): Promise<void> {
  await db.tx((t) => t.run("DELETE FROM loans WHERE account_id = ?", [accountId]), "Remove loan terms");
}
