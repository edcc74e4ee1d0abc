// The amount of a QIF trade that gives no total (the format makes T optional): worked out from its
// shares, price and commission as the investment writer works out a trade typed by hand, so that
// the shares do not come in at a cost, or go out for proceeds, of 0. A trade that gives neither a
// total nor shares and price keeps 0, with a warning.

import { invActionLabels, invAmount, type InvAction } from "../investments/invTxns";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

/** QIF actions, without the X of the cash-moving form, whose amount is what the shares are worth. */
const tradeActions = new Map<string, InvAction>([
  ["buy", "buy"],
  ["sell", "sell"],
  ["shrsin", "shrsin"],
]);

export interface QifTrade {
  /** The QIF action in lower case, without the X form's final "x". */
  action: string;
  date: string;
  security: string;
  qty: number | null;
  price: number | null;
  fee: number;
}

/** The amount of a trade without a total; undefined for an action whose amount is no trade's worth. */
export function qifTradeAmount(trade: QifTrade, warnings: ImportWarnings): number | undefined {
  const action = trade.action.startsWith("reinv") ? "reinv" : tradeActions.get(trade.action);
  if (action === undefined) return undefined;
  const { qty, price, fee } = trade;
  if (qty !== null && price !== null) return invAmount({ action, qty, price, fee });
  const what = [invActionLabels[action], ...(trade.security ? [quotedText(trade.security)] : [])].join(" ");
  warnings.add("amount", () => `${what} on ${trade.date}: no total, and no shares and price to work one out from, so its amount is 0.00`);
  return 0;
}
