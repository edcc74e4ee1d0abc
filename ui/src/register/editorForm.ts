// The transaction editor's form: all fields as typed, and the pure rules that read them (the date
// keys, the date and amounts of a save, the total shown).

import { addDays, addMonths, localToday, parseTypedDate } from "../core/dates";
import { formatAmount, parseTypedMoney } from "../core/money";
import type { FilledSplit } from "../core/payees";
import type { RegisterRow } from "../core/register";
import type { TxnStatus } from "../core/transactions";
import { joinMemoTags } from "../core/tags";
import { readAmount } from "../kit/readAmount";
import type { SplitText } from "./categoryText";

export interface SplitLine {
  category: string;
  memo: string;
  amount: string;
  /** For a transfer to an account of another currency: the amount its side takes, in that currency. */
  arrival: string;
}

export interface EditorForm {
  date: string;
  num: string;
  payee: string;
  category: string;
  memo: string;
  payment: string;
  deposit: string;
  arrival: string;
  status: TxnStatus;
  lines: SplitLine[];
}

export function blankForm(date = localToday()): EditorForm {
  return { date, num: "", payee: "", category: "", memo: "", payment: "", deposit: "", arrival: "", status: "", lines: [] };
}

/** True when nothing but the date and the cleared mark has been filled in: such a form is no transaction. */
export function isBlankForm(form: EditorForm): boolean {
  return [form.num, form.payee, form.category, form.memo, form.payment, form.deposit].every((text) => text.trim() === "") && form.lines.length === 0;
}

const typedFields = ["date", "num", "payee", "category", "memo", "payment", "deposit", "arrival"] as const;

/**
 * The new row once `saved` has been stored while typing went on (`now`, the form as it is): each
 * field drops the text that was saved and keeps what was typed after it; a field holding nothing
 * more takes `next`'s text. Keys typed during a save are never lost, nor run into the saved text.
 */
export function formAfterSave(saved: EditorForm, now: EditorForm, next: EditorForm): EditorForm {
  const form = { ...next };
  for (const field of typedFields) {
    const rest = now[field].startsWith(saved[field]) ? now[field].slice(saved[field].length) : now[field];
    if (rest !== "") form[field] = rest;
  }
  if (now.status !== saved.status) form.status = now.status;
  if (now.lines !== saved.lines) form.lines = now.lines;
  return form;
}

/** True when two forms hold the same texts. */
export function sameForm(a: EditorForm, b: EditorForm): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The Payment and Deposit texts of a signed amount; both empty for an amount not known. */
export function amountFields(amount: number | null, cur: string): Pick<EditorForm, "payment" | "deposit"> {
  return {
    payment: amount !== null && amount < 0 ? formatAmount(-amount, cur) : "",
    deposit: amount !== null && amount > 0 ? formatAmount(amount, cur) : "",
  };
}

/**
 * The fields a transaction's splits and total fill: one category, or split lines when there are
 * several. An amount not known (null) leaves its field empty.
 */
export function splitFields(
  splits: readonly FilledSplit[],
  amount: number | null,
  textOf: SplitText,
  cur: string,
): Pick<EditorForm, "category" | "payment" | "deposit" | "lines"> {
  return {
    category: splits.length === 1 ? textOf(splits[0]) : "",
    ...amountFields(amount, cur),
    lines:
      splits.length > 1
        ? splits.map((s) => ({ category: textOf(s), memo: s.memo ?? "", amount: s.amount === null ? "" : formatAmount(s.amount, cur), arrival: "" }))
        : [],
  };
}

export function formFromRow(row: RegisterRow, textOf: SplitText, cur: string): EditorForm {
  return {
    date: row.date,
    num: row.num ?? "",
    payee: row.payee ?? "",
    memo: joinMemoTags(row.memo, row.tags),
    arrival: "",
    status: row.status,
    ...splitFields(row.splits, row.amount, textOf, cur),
  };
}

/**
 * The date a key of the Date field moves to, or null when the key goes to the field as text. "-"
 * is also the separator of a date being typed, so it moves the date only when the field holds a
 * complete date or is selected whole.
 */
export function dateKeyTarget(key: string, text: string, wholeSelected: boolean, today = localToday()): string | null {
  const typed = parseTypedDate(text);
  if (key === "-" && typed === null && !wholeSelected) return null;
  const base = typed ?? today;
  switch (key) {
    case "+":
    case "=":
      return addDays(base, 1);
    case "-":
      return addDays(base, -1);
    case "t":
    case "T":
      return today;
    case "PageUp":
      return addMonths(base, -1);
    case "PageDown":
      return addMonths(base, 1);
    default:
      return null;
  }
}

const monthAndDay = /^\d{1,2}\/\d{1,2}$/;

/** The date of a save: a full date, or month and day alone in the given year. */
export function readSaveDate(text: string, year: number): string {
  const date = parseTypedDate(text) ?? (monthAndDay.test(text.trim()) ? parseTypedDate(`${text.trim()}/${year}`) : null);
  if (date === null) throw new Error("Enter a valid date");
  return date;
}

// What the form shows while typing: unreadable text counts 0 until it is saved.
const shownAmount = (text: string, cur: string) => parseTypedMoney(text, cur) ?? 0;

export function formTotal(form: EditorForm, cur: string): number {
  if (form.lines.length > 0) return form.lines.reduce((total, line) => total + shownAmount(line.amount, cur), 0);
  return shownAmount(form.deposit, cur) - shownAmount(form.payment, cur);
}

/** The total a save writes, each field read strictly. */
export function savedTotal(form: EditorForm, cur: string): number {
  return readAmount(form.deposit, cur) - readAmount(form.payment, cur);
}
