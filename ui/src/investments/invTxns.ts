// An investment entry as callers hand it over, and what it implies: its stored amount and price, and
// the splits of its cash side. The stored amount carries no direction; the action gives it, and only
// the cash-side transaction carries the sign of the cash movement.

import { productToMinor } from "../core/decimalProduct";
import { fromMinor } from "../core/money";
import type { SplitInput } from "../core/transactions";
import type { LotPick } from "./lots";
import { type SecurityRow, securityLabel } from "./securities";

export const invActions = ["buy", "sell", "div", "reinv", "split", "shrsin", "shrsout", "retcap"] as const;

export type InvAction = (typeof invActions)[number];

export const invActionLabels: Readonly<Record<InvAction, string>> = {
  buy: "Buy",
  sell: "Sell",
  div: "Dividend",
  reinv: "Reinvest",
  split: "Split",
  shrsin: "Shares in",
  shrsout: "Shares out",
  retcap: "Return of capital",
};

export interface InvTxnInput {
  /** Only to rewrite an existing entry (`saveInvestmentTxn`). */
  id?: number;
  accountId: number;
  date: string;
  action: InvAction;
  securityId: number;
  qty?: number;
  price?: number;
  /** Minor units of the account's currency; absent or null: worked out from qty, price and fee. */
  amount?: number | null;
  fee?: number;
  categoryId?: number | null;
  memo?: string | null;
  fitid?: string | null;
  importFp?: string | null;
  importBatch?: string | null;
  lots?: LotPick[];
}

/** The amount as given, else shares × price with the fee added to a buy and taken from a sale. */
export function invAmount(inv: Pick<InvTxnInput, "action" | "qty" | "price" | "amount" | "fee">, cur = "USD"): number {
  if (inv.amount !== undefined && inv.amount !== null) return inv.amount;
  const gross = productToMinor(inv.qty ?? 0, inv.price ?? 0, cur);
  const fee = inv.fee ?? 0;
  if (inv.action === "buy") return gross + fee;
  if (inv.action === "sell") return gross - fee;
  return gross;
}

/** Amount, shares and price as stored: a trade without a price gets amount ÷ shares, commission included. */
export function completeInvTxn(inv: InvTxnInput, cur = "USD"): { amount: number; qty: number; price: number } {
  const amount = invAmount(inv, cur);
  const qty = inv.qty ?? 0;
  let price = inv.price ?? 0;
  if (price === 0 && qty !== 0 && amount !== 0 && (inv.action === "buy" || inv.action === "sell" || inv.action === "reinv")) {
    price = Math.abs(fromMinor(amount, cur) / qty);
  }
  return { amount, qty, price };
}

/** The splits of the cash side, or null for the actions that move no cash. */
export function invCashSplits(action: InvAction, amount: number, categoryId: number | null, memo: string): SplitInput[] | null {
  switch (action) {
    case "buy":
      return [{ amount: -amount, memo }];
    case "sell":
    case "retcap":
      return [{ amount, memo }];
    case "div":
      return [{ categoryId, amount, memo }];
    case "reinv":
      return [
        { categoryId, amount, memo },
        { amount: -amount, memo },
      ];
    default:
      return null;
  }
}

/** "Buy 10 VTI": the action's label, the shares when not 0, and the symbol or else the name. */
export function invCashMemo(inv: Pick<InvTxnInput, "action">, qty: number, security: Pick<SecurityRow, "symbol" | "name">): string {
  const shares = qty !== 0 ? `${qty} ` : "";
  return `${invActionLabels[inv.action]} ${shares}${securityLabel(security)}`;
}
