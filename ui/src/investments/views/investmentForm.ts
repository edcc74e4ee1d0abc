// The investment entry dialog's form: every value held as typed text, which fields each action
// shows, the amount worked out while typing, and the reading of the form into an entry on save.
// Changing the action keeps everything typed, and the save reads every value, shown or not.

import type { Db } from "../../core/db";
import { parseTypedDate } from "../../core/dates";
import { checkedMinor, parseTypedMoney, parseTypedNumber, typedMoney } from "../../core/money";
import { saveInvestmentTxn } from "../investmentTxns";
import { type InvAction, invAmount, type InvTxnInput } from "../invTxns";
import type { CostBasisMethod, LotPick } from "../lots";
import { chooseSecurity, ensureSecurity, type SecurityRow } from "../securities";
import { plainName } from "../../core/directionControls";

export type LotMode = "fifo" | "specific";

export interface InvestmentForm {
  date: string;
  action: InvAction;
  symbol: string;
  name: string;
  qty: string;
  price: string;
  fee: string;
  amount: string;
  memo: string;
  lotMode: LotMode;
  /** Lot id → the shares typed to sell from it. */
  lotShares: Readonly<Record<number, string>>;
}

export function blankInvestmentForm(today: string): InvestmentForm {
  return { date: today, action: "buy", symbol: "", name: "", qty: "", price: "", fee: "", amount: "", memo: "", lotMode: "fifo", lotShares: {} };
}

const trades: readonly InvAction[] = ["buy", "sell", "reinv"];

/** Which of the optional fields an action shows; `auto`: the amount is worked out when left empty. */
export function shownFields(action: InvAction) {
  return {
    shares: action !== "div" && action !== "retcap",
    price: trades.includes(action),
    fee: action === "buy" || action === "sell",
    amount: action !== "split",
    auto: trades.includes(action),
  };
}

/** The loaded security whose symbol is the typed one (trimmed, any letter case). */
export function knownSecurity(secs: readonly SecurityRow[], symbol: string): SecurityRow | undefined {
  const wanted = plainName(symbol).toLowerCase();
  return wanted === "" ? undefined : secs.find((s) => s.symbol?.trim().toLowerCase() === wanted);
}

/** How a form's numbers are read: while typing, what cannot be read counts as not typed; a save refuses it. */
type Reading = "typing" | "save";

/** A number field's text read by `read`; on a save, text of a shown field that does not read is refused in words. */
function fieldValue<T>(reading: Reading, shown: boolean, label: string, text: string, read: (text: string) => T | null, noun: string): T | null {
  const value = read(text);
  if (value === null && reading === "save" && shown && text.trim() !== "") throw new Error(`${label}: “${text.trim()}” is not ${noun}`);
  return value;
}

/**
 * The entry's numbers as typed: shares, price and fee that are not typed count 0, an amount not typed
 * is absent. A save refuses what a shown field holds that is no number, and, through `typedMoney`,
 * an amount too large to keep exactly; a field the action hides keeps the reading while typing.
 */
function typedNumbers(form: InvestmentForm, cur: string, reading: Reading) {
  const shown = shownFields(form.action);
  const money = reading === "save" ? typedMoney : parseTypedMoney;
  const amount = (text: string) => money(text, cur);
  return {
    action: form.action,
    qty: fieldValue(reading, shown.shares, form.action === "split" ? "Ratio" : "Shares", form.qty, parseTypedNumber, "a number") ?? 0,
    price: fieldValue(reading, shown.price, "Price", form.price, parseTypedNumber, "a number") ?? 0,
    fee: fieldValue(reading, shown.fee, "Commission", form.fee, amount, "an amount") ?? 0,
    amount: form.amount.trim() === "" ? undefined : (fieldValue(reading, shown.amount, "Amount", form.amount, amount, "an amount") ?? undefined),
  };
}

/** The amount the entry gets: the typed one, else shares × price with the commission, in the account's currency. */
export function autoAmount(form: InvestmentForm, cur: string): number {
  return invAmount(typedNumbers(form, cur, "typing"), cur);
}

/** With "Specific lots": one pick per lot given more than 0 shares, by lot id; an empty list sells first in, first out. A save refuses shares that are no number. */
export function lotPicks(form: InvestmentForm, reading: Reading = "typing"): LotPick[] | undefined {
  if (form.lotMode !== "specific") return undefined;
  const sale = form.action === "sell";
  return Object.entries(form.lotShares)
    .map(([lotId, text]) => ({ lotId: Number(lotId), qty: fieldValue(reading, sale, "Sell shares", text, parseTypedNumber, "a number") ?? 0 }))
    .filter((pick) => pick.qty > 0)
    .sort((a, b) => a.lotId - b.lotId);
}

export interface ReadInvestment {
  /** Upper case. */
  symbol: string;
  /** The typed name, else the symbol. */
  name: string;
  entry: Omit<InvTxnInput, "accountId" | "securityId">;
}

/** Whether a sale chooses its lots: at average cost it takes the average cost of every share held, and lots would be stored unused. */
export function choosesLots(method: CostBasisMethod): boolean {
  return method !== "average";
}

/**
 * The form read for a save in an account of the cost-basis method; refuses an entry without a date
 * or symbol, and a split that would wipe the position.
 */
export function readInvestmentForm(form: InvestmentForm, cur: string, method: CostBasisMethod = "fifo"): ReadInvestment {
  const date = parseTypedDate(form.date);
  const { symbol, name } = typedSecurity(form);
  if (date === null || symbol === "") throw new Error("Date and security are required");
  const numbers = typedNumbers(form, cur, "save");
  if (form.action === "split" && !(numbers.qty > 0)) throw new Error("Ratio must be above 0");
  checkedMinor(invAmount(numbers, cur), cur);
  return {
    symbol,
    name,
    entry: { ...numbers, date, memo: form.memo.trim() === "" ? null : form.memo, lots: choosesLots(method) ? lotPicks(form, "save") : undefined },
  };
}

/** The security as typed: the symbol in upper case, the name (else the symbol). */
function typedSecurity(form: InvestmentForm): { symbol: string; name: string } {
  const symbol = plainName(form.symbol).toUpperCase();
  return { symbol, name: plainName(form.name) || symbol };
}

/**
 * The security a save of the form would use, or null while it names none or would create one;
 * creates and changes nothing. A symbol typed for a security known only by its name takes that one.
 */
export async function formSecurityId(db: Db, form: InvestmentForm, secs: readonly SecurityRow[]): Promise<number | null> {
  const known = knownSecurity(secs, form.symbol);
  if (known) return known.id;
  const typed = typedSecurity(form);
  return typed.symbol === "" ? null : (await chooseSecurity(db, typed)).id;
}

/** Saves the form as a new entry of the account (creating the security when the symbol is new); joins the caller's change. */
export async function saveInvestmentForm(
  db: Db,
  accountId: number,
  form: InvestmentForm,
  secs: readonly SecurityRow[],
  cur: string,
  method: CostBasisMethod = "fifo",
): Promise<number> {
  const { symbol, name, entry } = readInvestmentForm(form, cur, method);
  const securityId = knownSecurity(secs, form.symbol)?.id ?? (await ensureSecurity(db, { symbol, name }));
  return saveInvestmentTxn(db, { ...entry, accountId, securityId });
}
