// The investment entry dialog's form: every value held as typed text, which fields each action
// shows, the amount worked out while typing, and the reading of the form into an entry on save.
// Changing the action keeps everything typed, and the save reads every value, shown or not.

import type { Db } from "../../core/db";
import { parseDate } from "../../core/dates";
import { checkedMinor, parseMoney, parseNumber, typedMoney } from "../../core/money";
import { saveInvestmentTxn } from "../investmentTxns";
import { type InvAction, invAmount, type InvTxnInput } from "../invTxns";
import type { LotPick } from "../lots";
import { ensureSecurity, type SecurityRow } from "../securities";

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
  const wanted = symbol.trim().toLowerCase();
  return wanted === "" ? undefined : secs.find((s) => s.symbol?.trim().toLowerCase() === wanted);
}

/**
 * The entry's numbers as typed: unreadable shares, price and fee count 0, an unreadable amount is
 * absent. A save reads money with `typedMoney`, which refuses an amount too large to keep exactly.
 */
function typedNumbers(form: InvestmentForm, cur: string, readMoney: typeof parseMoney = parseMoney) {
  return {
    action: form.action,
    qty: parseNumber(form.qty) ?? 0,
    price: parseNumber(form.price) ?? 0,
    fee: readMoney(form.fee, cur) ?? 0,
    amount: form.amount.trim() === "" ? undefined : (readMoney(form.amount, cur) ?? undefined),
  };
}

/** The amount the entry gets: the typed one, else shares × price with the commission, in the account's currency. */
export function autoAmount(form: InvestmentForm, cur: string): number {
  return invAmount(typedNumbers(form, cur), cur);
}

/** With "Specific lots": one pick per lot given more than 0 shares, by lot id; an empty list sells first in, first out. */
export function lotPicks(form: InvestmentForm): LotPick[] | undefined {
  if (form.lotMode !== "specific") return undefined;
  return Object.entries(form.lotShares)
    .map(([lotId, text]) => ({ lotId: Number(lotId), qty: parseNumber(text) ?? 0 }))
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

/** The form read for a save; refuses an entry without a date or symbol, and a split that would wipe the position. */
export function readInvestmentForm(form: InvestmentForm, cur: string): ReadInvestment {
  const date = parseDate(form.date);
  const symbol = form.symbol.trim().toUpperCase();
  if (date === null || symbol === "") throw new Error("Date and security are required");
  const numbers = typedNumbers(form, cur, typedMoney);
  if (form.action === "split" && !(numbers.qty > 0)) throw new Error("Ratio must be above 0");
  checkedMinor(invAmount(numbers, cur), cur);
  return {
    symbol,
    name: form.name.trim() || symbol,
    entry: { ...numbers, date, memo: form.memo.trim() === "" ? null : form.memo, lots: lotPicks(form) },
  };
}

/** Saves the form as a new entry of the account (creating the security when the symbol is new); joins the caller's change. */
export async function saveInvestmentForm(db: Db, accountId: number, form: InvestmentForm, secs: readonly SecurityRow[], cur: string): Promise<number> {
  const { symbol, name, entry } = readInvestmentForm(form, cur);
  const securityId = knownSecurity(secs, form.symbol)?.id ?? (await ensureSecurity(db, { symbol, name }));
  return saveInvestmentTxn(db, { ...entry, accountId, securityId });
}
