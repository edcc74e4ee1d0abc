// The amount of a trade that gives no total (QIF makes T optional, OFX leaves TOTAL out of some
// transfers): worked out from its shares, price and commission as the investment writer works out
// a trade typed by hand, so that the shares do not come in at a cost, or go out for proceeds, of 0.
// A trade that gives neither a total nor shares and price keeps 0, with a warning; so does income
// or a return of capital without a total, whose amount nothing else gives.

import { plainAmount } from "../core/money";
import { invActionLabels, invAmount, type InvAction } from "../investments/invTxns";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

/** Actions, as QIF (without the X of the cash-moving form) or the investment entries name them, whose amount is what the shares are worth. */
const tradeActions = new Map<string, InvAction>([
  ["buy", "buy"],
  ["sell", "sell"],
  ["shrsin", "shrsin"],
]);

/** Actions whose amount is the cash paid out, which only the total gives. */
const cashActions = new Map<string, InvAction>([
  ...["div", "intinc", "cglong", "cgshort", "cgmid", "miscinc"].map((a) => [a, "div"] as const),
  ["rtrncap", "retcap"],
  ["retcap", "retcap"],
]);

export interface Trade {
  /** The action in lower case: a QIF action or an investment entry's. */
  action: string;
  date: string;
  security: string;
  qty: number | null;
  price: number | null;
  fee: number;
}

/** The amount of a trade without a total, in the currency's minor units (0 for income); undefined for an action that moves no money. */
export function tradeAmount(trade: Trade, warnings: ImportWarnings, currency = "USD"): number | undefined {
  const what = (action: InvAction) => [invActionLabels[action], ...(trade.security ? [quotedText(trade.security)] : [])].join(" ");
  const cash = cashActions.get(trade.action);
  if (cash !== undefined) {
    warnings.add("amount", () => `${what(cash)} on ${trade.date}: no total, so its amount is ${plainAmount(0, currency)}`);
    return 0;
  }
  const action = trade.action.startsWith("reinv") ? "reinv" : tradeActions.get(trade.action);
  if (action === undefined) return undefined;
  const { qty, price, fee } = trade;
  if (qty !== null && price !== null) return invAmount({ action, qty, price, fee }, currency);
  warnings.add("amount", () => `${what(action)} on ${trade.date}: no total, and no shares and price to work one out from, so its amount is ${plainAmount(0, currency)}`);
  return 0;
}
