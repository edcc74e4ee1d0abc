// The loan form: text fields as typed, set from the saved terms (or defaults) on every load, and
// read at every change into terms and a schedule, or the one error text of the first failing step.

import { addMonths, parseTypedDate } from "../../../core/dates";
import { amountLimitError, parseTypedMoney, parseTypedNumber, plainAmount, roundHalfUp } from "../../../core/money";
import { amortize, type LoanSchedule, type LoanTerms } from "../../amortize";

export type TermMode = "years" | "payments" | "payment";

export interface LoanForm {
  amount: string;
  rate: string;
  years: string;
  periods: string;
  perYear: string;
  first: string;
  payment: string;
  extra: string;
  io: string;
  termBy: TermMode;
}

/** The terms as they would be saved, the what-if extra amount apart, and the schedule with it. */
export type LoanReading = { terms: LoanTerms; extra: number; schedule: LoanSchedule; error?: undefined } | { error: string };

/** Payments as years, at most two decimals, no trailing zeros: 360 monthly is 30, 100 monthly 8.33. */
export function yearsText(periods: number, perYear: number): string {
  return String(roundHalfUp((periods / perYear) * 100) / 100);
}

export function loanFormDefaults(balance: number | null, currency: string, today: string): LoanForm {
  return {
    amount: balance === null ? "" : plainAmount(Math.abs(balance), currency),
    rate: "",
    years: "30",
    periods: "",
    perYear: "12",
    first: addMonths(`${today.slice(0, 8)}01`, 1),
    payment: "",
    extra: "",
    io: "0",
    termBy: "years",
  };
}

export function loanFormFromTerms(terms: LoanTerms, currency: string): LoanForm {
  const periods = terms.periods ?? 0;
  const fixed = terms.payment != null;
  return {
    amount: plainAmount(terms.principal, currency),
    rate: String(terms.rate),
    years: yearsText(periods, terms.perYear),
    periods: String(periods),
    perYear: String(terms.perYear),
    first: terms.firstPayment,
    payment: fixed ? plainAmount(terms.payment as number, currency) : "",
    extra: "",
    io: String(terms.ioPeriods ?? 0),
    termBy: fixed ? "payment" : "payments",
  };
}

const countOf = (text: string) => parseTypedNumber(text) ?? 0;

export function readLoanForm(form: LoanForm, currency: string): LoanReading {
  const tooLarge = [form.amount, form.extra, form.payment].map((text) => amountLimitError(text, currency)).find((e) => e !== null);
  if (tooLarge) return { error: tooLarge };
  const principal = parseTypedMoney(form.amount, currency);
  if (principal === null || principal <= 0) return { error: "Enter the loan amount" };
  const rate = parseTypedNumber(form.rate);
  if (rate === null) return { error: "Enter the annual interest rate" };
  const firstPayment = parseTypedDate(form.first);
  if (firstPayment === null) return { error: "Enter the first payment date (YYYY-MM-DD)" };
  const perYear = Number(form.perYear);
  const extra = parseTypedMoney(form.extra, currency) ?? 0;
  const terms: LoanTerms = {
    principal,
    rate,
    perYear,
    firstPayment,
    currency,
    ioPeriods: Math.max(0, roundHalfUp(countOf(form.io))),
  };
  if (form.termBy === "payment") {
    const payment = parseTypedMoney(form.payment, currency);
    if (payment === null || payment <= 0) return { error: "Enter the payment amount" };
    terms.payment = payment;
  } else {
    const periods = roundHalfUp(form.termBy === "years" ? countOf(form.years) * perYear : countOf(form.periods));
    if (!(periods > 0)) return { error: "Enter the term" };
    terms.periods = periods;
  }
  try {
    return { terms, extra, schedule: amortize({ ...terms, extra }) };
  } catch (failure) {
    return { error: (failure as Error).message };
  }
}
