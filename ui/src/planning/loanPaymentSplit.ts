// Re-dividing a loan payment into principal and interest from the loan's real balance: the payment
// keeps its total while the interest falls and the principal grows, only interest is paid during
// the interest-only period, and from the schedule's last payment date on the principal is all that
// is owed, so the last payment clears the loan instead of leaving the rounding behind.
//
// The payment is re-divided only when it comes from an account in the loan's own currency: the
// interest is worked out in the loan's minor units and the splits are in the paying account's.

import type { Db } from "../core/db";
import type { SplitInput } from "../core/transactions";
import { amortize, paymentDate, periodInterest } from "./amortize";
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
  const transfers = splits.flatMap((s, i) => (s.transferAccountId != null ? [i] : []));
  if (transfers.length !== 1) return notALoanPayment;
  const at = transfers[0];
  const terms = await loadLoanTerms(db, splits[at].transferAccountId as number);
  if (!terms) return notALoanPayment;
  const interestAt = await interestSplit(db, splits);
  if (interestAt === null) return notALoanPayment;
  const loan = await db.get<{ b: number; type: string }>("SELECT balance_cached AS b, type FROM accounts WHERE id = ?", [
    terms.accountId as number,
  ]);
  const owed = owedFromBalance(loan?.b ?? 0, loan?.type ?? "");
  if (owed <= 0) return { kind: "paid off", loanAccountId: terms.accountId as number };
  if (fromAccountId !== undefined) {
    const from = await db.get<{ currency: string }>("SELECT currency FROM accounts WHERE id = ?", [fromAccountId]);
    if (from?.currency !== terms.currency) return notALoanPayment;
  }
  const paid = splits[at].amount + splits[interestAt].amount;
  const sign = paid < 0 ? -1 : 1;
  let total = Math.abs(paid);
  const interest = periodInterest(owed, terms.rate, terms.perYear);
  let last = false;
  if (date !== undefined) {
    const schedule = amortize(terms);
    const io = terms.ioPeriods ?? 0;
    if (io > 0) {
      total = date <= paymentDate(terms.firstPayment, io, terms.perYear) ? interest : Math.max(total, schedule.payment);
    }
    last = date >= schedule.payoffDate;
  }
  const principal = last ? owed : Math.min(Math.max(total - interest, 0), owed);
  const interestPaid = last ? interest : Math.min(interest, total);
  const signed = (v: number) => sign * v + 0; // never -0
  return {
    kind: "divided",
    splits: splits.map((s, i) =>
      i === at ? { ...s, amount: signed(principal) } : i === interestAt ? { ...s, amount: signed(interestPaid) } : { ...s },
    ),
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
