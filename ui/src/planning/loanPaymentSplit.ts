// Re-dividing a loan payment into principal and interest from the loan's real balance: the payment
// keeps its total while the interest falls and the principal grows, only interest is paid during
// the interest-only period, and from the schedule's last payment date on the principal is all that
// is owed, so the last payment clears the loan instead of leaving the rounding behind. A loan's
// bill is projected the same way, payment after payment, until the one that clears the loan.
//
// The payment is re-divided only when it comes from an account in the loan's own currency: the
// interest is worked out in the loan's minor units and the splits are in the paying account's.

import type { Db } from "../core/db";
import type { SplitInput } from "../core/transactions";
import { amortize, paymentDate, periodInterest, type LoanSchedule, type LoanTerms } from "./amortize";
import { owedFromBalance } from "./loanStatus";
import { loadLoanTerms } from "./loanTerms";

export type LoanPayment =
  | { kind: "not a loan payment" }
  | { kind: "paid off"; loanAccountId: number }
  | { kind: "divided"; splits: SplitInput[] };

const notALoanPayment: LoanPayment = { kind: "not a loan payment" };

/** The index of the interest split: the one candidate labelled with "interest", else the only candidate. */
async function interestSplit(db: Db, splits: readonly SplitInput[]): Promise<number | null> {
  const candidates = splits.flatMap((s, i) => (s.categoryId != null && s.transferAccountId == null ? [i] : []));
  if (candidates.length === 0) return null;
  const labels = new Map(
    (
      await db.query<{ id: number; name: string; parent: string | null }>(
        "SELECT c.id, c.name, p.name AS parent FROM categories c LEFT JOIN categories p ON p.id = c.parent_id",
      )
    ).map((c) => [c.id, `${c.parent ?? ""}:${c.name}`.toLowerCase()]),
  );
  const named = candidates.filter((i) => labels.get(splits[i].categoryId as number)?.includes("interest"));
  if (named.length === 1) return named[0];
  return candidates.length === 1 ? candidates[0] : null;
}

/** A payment of a loan with terms: which of its splits are the principal and the interest. */
interface LoanPaymentParts {
  terms: LoanTerms;
  principalAt: number;
  interestAt: number;
  /** The terms' schedule, worked out once, when a date first asks for it. */
  schedule: () => LoanSchedule;
}

async function loanPaymentParts(db: Db, splits: readonly SplitInput[]): Promise<LoanPaymentParts | null> {
  const transfers = splits.flatMap((s, i) => (s.transferAccountId != null ? [i] : []));
  if (transfers.length !== 1) return null;
  const principalAt = transfers[0];
  const terms = await loadLoanTerms(db, splits[principalAt].transferAccountId as number);
  if (!terms) return null;
  const interestAt = await interestSplit(db, splits);
  if (interestAt === null) return null;
  let schedule: LoanSchedule | undefined;
  return { terms, principalAt, interestAt, schedule: () => (schedule ??= amortize(terms)) };
}

async function loanOwed(db: Db, loanAccountId: number): Promise<number> {
  const loan = await db.get<{ b: number; type: string }>("SELECT balance_cached AS b, type FROM accounts WHERE id = ?", [loanAccountId]);
  return owedFromBalance(loan?.b ?? 0, loan?.type ?? "");
}

async function paidInLoanCurrency(db: Db, fromAccountId: number | undefined, terms: LoanTerms): Promise<boolean> {
  if (fromAccountId === undefined) return true;
  const from = await db.get<{ currency: string }>("SELECT currency FROM accounts WHERE id = ?", [fromAccountId]);
  return from?.currency === terms.currency;
}

/** The payment's splits re-divided for `owed` on `date`, when given; the splits beside principal and interest stay as they are. */
function divided(parts: LoanPaymentParts, splits: readonly SplitInput[], owed: number, date?: string): SplitInput[] {
  const { terms, principalAt, interestAt } = parts;
  const paid = splits[principalAt].amount + splits[interestAt].amount;
  const sign = paid < 0 ? -1 : 1;
  let total = Math.abs(paid);
  const interest = periodInterest(owed, terms.rate, terms.perYear);
  let last = false;
  if (date !== undefined) {
    const schedule = parts.schedule();
    const io = terms.ioPeriods ?? 0;
    if (io > 0) {
      total = date <= paymentDate(terms.firstPayment, io, terms.perYear) ? interest : Math.max(total, schedule.payment);
    }
    last = date >= schedule.payoffDate;
  }
  const principal = last ? owed : Math.min(Math.max(total - interest, 0), owed);
  const interestPaid = last ? interest : Math.min(interest, total);
  const signed = (v: number) => sign * v + 0; // never -0
  return splits.map((s, i) =>
    i === principalAt ? { ...s, amount: signed(principal) } : i === interestAt ? { ...s, amount: signed(interestPaid) } : { ...s },
  );
}

/**
 * What a payment's splits are to the loan they transfer to, on `date` when given. `fromAccountId`
 * is the paying account; a payment from another currency is left as it is.
 */
export async function divideLoanPayment(
  db: Db,
  splits: readonly SplitInput[],
  date?: string,
  fromAccountId?: number,
): Promise<LoanPayment> {
  const parts = await loanPaymentParts(db, splits);
  if (!parts) return notALoanPayment;
  const loanAccountId = parts.terms.accountId as number;
  const owed = await loanOwed(db, loanAccountId);
  if (owed <= 0) return { kind: "paid off", loanAccountId };
  if (!(await paidInLoanCurrency(db, fromAccountId, parts.terms))) return notALoanPayment;
  return { kind: "divided", splits: divided(parts, splits, owed, date) };
}

/**
 * The payments a loan's bill has left, as entering them one after another would make them: each
 * call gives the splits of the occurrence on the date given, re-divided from the balance the ones
 * before it left, and null once the loan is paid off. Null when the splits are no loan's payment.
 */
export async function comingLoanPayments(
  db: Db,
  splits: readonly SplitInput[],
  fromAccountId: number,
): Promise<((date: string) => SplitInput[] | null) | null> {
  const parts = await loanPaymentParts(db, splits);
  if (!parts || !(await paidInLoanCurrency(db, fromAccountId, parts.terms))) return null;
  let owed = await loanOwed(db, parts.terms.accountId as number);
  let payment: readonly SplitInput[] = splits;
  return (date) => {
    if (owed <= 0) return null;
    payment = divided(parts, payment, owed, date);
    owed -= Math.abs(payment[parts.principalAt].amount);
    return [...payment];
  };
}

/** The re-divided splits, or null when they are not a payment of a loan that is still owed. */
export async function loanPaymentSplit(
  db: Db,
  splits: readonly SplitInput[],
  date?: string,
  fromAccountId?: number,
): Promise<SplitInput[] | null> {
  const payment = await divideLoanPayment(db, splits, date, fromAccountId);
  return payment.kind === "divided" ? payment.splits : null;
}
