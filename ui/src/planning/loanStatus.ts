// A loan against its register: what is owed on a day, what the schedule says should be owed, the
// next payment, and the payoff projected from the real balance at the scheduled payment.

import { localToday } from "../core/dates";
import type { Db } from "../core/db";
import { sum } from "../core/money";
import { amortize, paymentDate, scheduledBalanceAt, type LoanSchedule, type ScheduleRow } from "./amortize";
import { loadLoanTerms } from "./loanTerms";

export interface LoanStatus {
  schedule: LoanSchedule;
  /** Positive while money is owed (to the user, for an asset account of money lent). */
  owed: number;
  scheduled: number;
  next: ScheduleRow | null;
  /** Rows dated after the day asked about. */
  remaining: number;
  projected: { payoffDate: string; periods: number; totalInterest: number } | null;
}

/** The owed amount of a loan account's balance: an asset is money lent, anything else money borrowed. */
export function owedFromBalance(balance: number, type: string): number {
  return type === "asset" ? balance : 0 - balance; // a paid-off loan owes 0, never -0
}

export async function loanStatus(db: Db, accountId: number, asOf = localToday()): Promise<LoanStatus | null> {
  const terms = await loadLoanTerms(db, accountId);
  if (!terms) return null;
  const schedule = amortize(terms);
  const balance = await db.get<{ b: number }>(
    "SELECT COALESCE(SUM(amount), 0) AS b FROM transactions WHERE account_id = ? AND date <= ?",
    [accountId, asOf],
  );
  const account = await db.get<{ type: string }>("SELECT type FROM accounts WHERE id = ?", [accountId]);
  const owed = owedFromBalance(balance?.b ?? 0, account?.type ?? "");
  const ahead = schedule.rows.filter((r) => r.date > asOf);
  const next = ahead[0] ?? null;
  const scheduled = scheduledBalanceAt(schedule, terms.principal, asOf);
  let projected: LoanStatus["projected"] = null;
  if (next && owed === scheduled) {
    projected = {
      payoffDate: schedule.payoffDate,
      periods: ahead.length,
      totalInterest: sum(ahead.map((r) => r.interest)),
    };
  } else if (next && owed > 0) {
    try {
      const rest = amortize({
        ...terms,
        principal: owed,
        firstPayment: next.date,
        payment: schedule.payment,
        periods: undefined,
        ioPeriods: ahead.filter((r) => r.n <= (terms.ioPeriods ?? 0)).length,
      });
      // Dated from the first payment, as the schedule is: counted from the next one, a loan paid
      // on the 31st would be projected onto the 28th after a February.
      const payoffDate = paymentDate(terms.firstPayment, next.n - 1 + rest.periods, terms.perYear);
      projected = { payoffDate, periods: rest.periods, totalInterest: rest.totalInterest };
    } catch {
      // The payment no longer covers the interest on what is owed, or would take over 100 years.
      projected = null;
    }
  }
  return { schedule, owed, scheduled, next, remaining: ahead.length, projected };
}
