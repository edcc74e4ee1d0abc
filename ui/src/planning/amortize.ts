// A loan's amortization schedule, computed afresh from its terms and never stored: payment by
// payment in whole minor units, the last computed payment taking whatever balance is left. Every
// date is counted from the first payment, never from the row before, so a loan paid on the 31st
// returns to the 31st after February.

import { addDays, addMonths } from "../core/dates";
import { roundHalfUp } from "../core/money";
import type { BillFreq } from "./dueDates";

export interface LoanTerms {
  /** Absent in the free calculator. */
  accountId?: number;
  principal: number;
  /** Annual percentage: 6.5 means 6.5 %. */
  rate: number;
  /** May be absent when `payment` is given. */
  periods?: number;
  perYear: number;
  firstPayment: string;
  /** A fixed regular payment; null or absent means computed from the term. */
  payment?: number | null;
  /** Carried for display only. */
  currency?: string;
  ioPeriods?: number;
}

export interface ScheduleRow {
  n: number;
  date: string;
  payment: number;
  interest: number;
  principal: number;
  /** After this payment. */
  balance: number;
}

export interface LoanSchedule {
  /** The regular payment, never including an extra amount. */
  payment: number;
  periods: number;
  rows: ScheduleRow[];
  totalInterest: number;
  totalPaid: number;
  payoffDate: string;
}

export interface LoanFrequency {
  perYear: number;
  label: string;
  /** The frequency of the loan's payment as a bill; none for twice a year. */
  billFreq: BillFreq | null;
}

export const loanFrequencies: readonly LoanFrequency[] = [
  { perYear: 12, label: "Monthly", billFreq: "monthly" },
  { perYear: 26, label: "Every 2 weeks", billFreq: "biweekly" },
  { perYear: 52, label: "Weekly", billFreq: "weekly" },
  { perYear: 4, label: "Quarterly", billFreq: "quarterly" },
  { perYear: 2, label: "Twice a year", billFreq: null },
  { perYear: 1, label: "Yearly", billFreq: "yearly" },
];

/** Payments after the interest-only ones: 100 years of weekly payments. */
export const maxLoanPayments = 5200;

/** One period's interest on a balance, in whole minor units, halves up. */
export function periodInterest(balance: number, rate: number, perYear: number): number {
  return roundHalfUp(balance * (rate / 100 / perYear));
}

export function levelPayment(principal: number, rate: number, n: number, perYear = 12): number {
  if (!(n > 0)) throw new Error("The term must be at least one payment");
  const i = rate / 100 / perYear;
  if (i === 0) return Math.ceil(principal / n);
  return roundHalfUp((principal * i) / (1 - (1 + i) ** -n));
}

export function paymentDate(firstPayment: string, n: number, perYear: number): string {
  if (perYear === 52) return addDays(firstPayment, 7 * (n - 1));
  if (perYear === 26) return addDays(firstPayment, 14 * (n - 1));
  return addMonths(firstPayment, (12 / perYear) * (n - 1));
}

/** The schedule of the terms; `extra` is paid off the principal with every payment. */
export function amortize(terms: LoanTerms & { extra?: number }): LoanSchedule {
  const { principal, rate, perYear } = terms;
  if (!(principal > 0)) throw new Error("The loan amount must be positive");
  if (!(typeof rate === "number" && rate >= 0 && rate <= 100)) {
    throw new Error("Enter an annual interest rate between 0 and 100%");
  }
  if (!loanFrequencies.some((f) => f.perYear === perYear)) throw new Error("Unsupported payment frequency");
  const io = terms.ioPeriods ?? 0;
  if (!(Number.isInteger(io) && io >= 0)) throw new Error("Interest-only payments must be a whole number");
  const computed = terms.payment === null || terms.payment === undefined;
  const periods = terms.periods ?? 0;
  // A term that is not a number passes here and fails in levelPayment with the term's own message.
  if (computed && io >= periods) throw new Error("The interest-only period must be shorter than the term");
  const payment = computed ? levelPayment(principal, rate, periods - io, perYear) : (terms.payment as number);
  const extra = Math.max(0, terms.extra ?? 0);
  if (periodInterest(principal, rate, perYear) >= payment + extra) {
    throw new Error("The payment does not cover the interest, so the loan would never be repaid");
  }
  const last = computed ? periods : null;
  const rows: ScheduleRow[] = [];
  let balance = principal;
  let totalInterest = 0;
  let totalPaid = 0;
  for (let n = 1; balance > 0 && n <= maxLoanPayments + io; n++) {
    const interest = periodInterest(balance, rate, perYear);
    const part =
      n <= io ? Math.min(extra, balance) : n === last ? balance : Math.min(payment + extra - interest, balance);
    balance -= part;
    rows.push({ n, date: paymentDate(terms.firstPayment, n, perYear), payment: interest + part, interest, principal: part, balance });
    totalInterest += interest;
    totalPaid += interest + part;
  }
  if (balance > 0) throw new Error("The loan would take more than 100 years to repay");
  return { payment, periods: rows.length, rows, totalInterest, totalPaid, payoffDate: rows[rows.length - 1].date };
}

/** The balance after the last row dated on or before `date`, or the principal before the first. */
export function scheduledBalanceAt(schedule: LoanSchedule, principal: number, date: string): number {
  let balance = principal;
  for (const row of schedule.rows) {
    if (row.date > date) break;
    balance = row.balance;
  }
  return balance;
}
