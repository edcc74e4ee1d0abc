// What Quicken for Mac's names and numbers mean in these books: the account type of a type name,
// the kind of a category, the action of an investment entry and the status of a reconcile number.

import type { AccountType } from "../core/accounts";
import { namesIncome } from "../core/categories";
import type { TxnStatus } from "../core/transactions";
import type { InvAction } from "../investments/invTxns";

/** A category's kind: 0 system (transfers, splits, investment actions), 2 income, any other expense. */
export type CategoryKind = number;

const accountTypeRules: readonly [(name: string) => boolean, AccountType][] = [
  [(n) => n === "SAVINGS", "savings"],
  [(n) => n.includes("CREDIT"), "credit"],
  [(n) => n === "CASH", "cash"],
  [(n) => /INVEST|BROKER|RETIRE|IRA|401|403|529|HSA/.test(n), "investment"],
  [(n) => /MORTGAGE|LOAN/.test(n), "loan"],
  [(n) => n.includes("LIABILITY"), "liability"],
  [(n) => /ASSET|PROPERTY|REALESTATE|HOUSE|VEHICLE/.test(n), "asset"],
];

export function quickenAccountType(typeName: string | undefined): AccountType {
  const name = (typeName ?? "").toUpperCase();
  return accountTypeRules.find(([test]) => test(name))?.[1] ?? "checking";
}

const systemName =
  /^(?:transfer|uncategori[sz]ed|split|buy|sell|bought|sold|reinvest.*|dividend|stock split|add shares|remove shares|return of capital|misc(?:ellaneous)? (?:income|expense)(?: ?\(inv\))?|opening balance)$/;

/** The kind of a category: its stored type number when the store has one, else read from its name. */
export function quickenCategoryKind(name: string | undefined, type: number | null): CategoryKind {
  if (type !== null) return type;
  const lower = (name ?? "").toLowerCase();
  if (systemName.test(lower)) return 0;
  return namesIncome(lower) ? 2 : 1;
}

const actionRules: readonly [RegExp, InvAction][] = [
  [/reinv/, "reinv"],
  [/return of capital|return capital/, "retcap"],
  [/remove shares|shares out|transfer out/, "shrsout"],
  [/add shares|shares in|transfer in/, "shrsin"],
  [/sell|sold/, "sell"],
  [/buy|bought/, "buy"],
  [/dividend|interest|capital gain|income|distribution/, "div"],
];

/**
 * The action of an investment entry from the name of its first entry's category, its units (null
 * when the store gives none that can be read), its cash amount and whether it carries a split
 * ratio. Without units only money in is income: money out, or none, is a purchase of shares the
 * store does not give, never booked as money in.
 */
export function quickenInvAction(categoryName: string | undefined, units: number | null, amount: number, hasRatio: boolean): InvAction {
  const name = (categoryName ?? "").toLowerCase();
  if (hasRatio || name.includes("split")) return "split";
  const named = actionRules.find(([pattern]) => pattern.test(name));
  if (named) return named[1];
  if (units !== null && units > 0) return amount !== 0 ? "buy" : "shrsin";
  if (units !== null && units < 0) return amount !== 0 ? "sell" : "shrsout";
  return amount > 0 ? "div" : "buy";
}

export function quickenReconcileStatus(value: number | null): TxnStatus {
  if (value === 1) return "c";
  if (value === 2) return "R";
  return "";
}
