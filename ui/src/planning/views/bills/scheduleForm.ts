// The schedule dialog's form: text fields as typed, read into a schedule on save. The amount is read
// in the chosen account's currency; a category text in square brackets names a transfer account.

import type { AccountRow } from "../../../core/accounts";
import { ensureCategoryPath } from "../../../core/categories";
import { parseTypedDate } from "../../../core/dates";
import type { Db } from "../../../core/db";
import { parseTypedNumber, roundHalfUp, typedMoney } from "../../../core/money";
import { findNamed } from "../../../core/nameIndex";
import type { BillFreq } from "../../dueDates";
import { forecastAccountTypes } from "../../projectCashFlow";
import { saveRecurring } from "../../recurring";

export interface ScheduleForm {
  /** The account's id as text; empty when there is none to choose. */
  account: string;
  payee: string;
  category: string;
  amount: string;
  freq: BillFreq;
  every: string;
  next: string;
  remind: string;
}

export interface ScheduleStart {
  freq?: BillFreq;
  next_date?: string;
}

/** Starts on the first account the forecast projects, where a bill is counted; else on any but an investment account. */
export function scheduleFormStart(accounts: readonly AccountRow[], start: ScheduleStart, today: string): ScheduleForm {
  const first = accounts.find((a) => !a.closed && forecastAccountTypes.includes(a.type)) ?? accounts.find((a) => a.type !== "investment");
  return {
    account: first ? String(first.id) : "",
    payee: "",
    category: "",
    amount: "",
    freq: start.freq ?? "monthly",
    every: "1",
    next: start.next_date ?? today,
    remind: "7",
  };
}

/** A typed count rounded to a whole number, halves up; the fallback when it reads as 0 or not at all. */
function wholeOr(text: string, fallback: number): number {
  const n = parseTypedNumber(text);
  return n === null || n === 0 ? fallback : roundHalfUp(n);
}

const bracketed = /^\[(.*)\]$/;

/** Saves the schedule the form describes and answers its id; runs inside the caller's transaction. */
export async function saveScheduleForm(db: Db, form: ScheduleForm, accounts: readonly AccountRow[]): Promise<number> {
  const account = accounts.find((a) => String(a.id) === form.account);
  const amount = typedMoney(form.amount, account?.currency ?? "USD");
  const date = parseTypedDate(form.next);
  if (!account) throw new Error("Choose an account");
  if (form.payee === "") throw new Error("Enter a payee");
  if (amount === null) throw new Error(form.amount.trim() === "" ? "Enter an amount" : `Amount: “${form.amount.trim()}” is not an amount`);
  if (date === null) throw new Error(form.next.trim() === "" ? "Enter the next due date" : `Next due: “${form.next.trim()}” is not a date`);
  const category = form.category.trim();
  let transferAccountId: number | null = null;
  let categoryId: number | null = null;
  const named = bracketed.exec(category);
  if (named) {
    const target = findNamed(accounts, named[1], (a) => a.name);
    if (!target) throw new Error(`No account named "${named[1]}"`);
    transferAccountId = target.id;
  } else if (category !== "") {
    categoryId = await ensureCategoryPath(db, category);
  }
  return saveRecurring(db, {
    account_id: account.id,
    payee: form.payee,
    category_id: categoryId,
    transfer_account_id: transferAccountId,
    amount,
    memo: null,
    freq: form.freq,
    every: wholeOr(form.every, 1),
    next_date: date,
    remind_days: wholeOr(form.remind, 7),
  });
}
