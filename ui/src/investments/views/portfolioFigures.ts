// The portfolio's figures from its loaded lists: the headline totals, the holdings in the order they
// are shown with their base values, and the currencies that have no exchange rate. Per-account
// figures stay in the account's currency; figures over several accounts are in the base currency.

import type { AccountRow } from "../../core/accounts";
import type { FxConverter } from "../../core/fx";
import type { AccountGain, Holding } from "../holdings";

export interface ShownHolding extends Holding {
  /** The market value in the base currency. */
  baseValue: number;
}

export interface PortfolioFigures {
  /** Holdings by base value, largest first (equal values keep their loaded order). */
  holdings: ShownHolding[];
  /** Base currency. */
  value: number;
  cost: number;
  /** One account: its own currency; all accounts: base. */
  cash: number;
  realized: number;
  /** The currency of `cash` and `realized`. */
  ownCurrency: string;
  /** " (USD)" unless one account in the base currency is shown. */
  suffix: string;
  /** Currencies without any exchange rate, sorted. */
  missing: string[];
}

export function portfolioFigures(
  hold: readonly Holding[],
  gains: readonly AccountGain[],
  invAccounts: readonly AccountRow[],
  account: AccountRow | undefined,
  fx: FxConverter,
  today: string,
): PortfolioFigures {
  const base = fx.base;
  const toBase = (v: number, cur: string) => fx.toBase(v, cur, today);
  const curOf = new Map(invAccounts.map((a) => [a.id, a.currency]));
  const holdings = hold
    .map((h) => ({ ...h, baseValue: toBase(h.value, h.currency) }))
    .sort((a, b) => b.baseValue - a.baseValue);
  const shown = account ? [account] : invAccounts;
  const asked = new Set([...hold.map((h) => h.currency), ...shown.map((a) => a.currency)].filter((cur) => cur !== base));
  for (const cur of asked) fx.rate(cur, today);
  return {
    holdings,
    value: holdings.reduce((s, h) => s + h.baseValue, 0),
    cost: holdings.reduce((s, h) => s + toBase(h.cost, h.currency), 0),
    cash: account ? account.balance : invAccounts.reduce((s, a) => s + toBase(a.balance, a.currency), 0),
    realized: account
      ? gains.reduce((s, g) => s + g.gain, 0)
      : gains.reduce((s, g) => s + toBase(g.gain, curOf.get(g.accountId) ?? "USD"), 0),
    ownCurrency: account ? account.currency : base,
    suffix: account && account.currency === base ? "" : ` (${base})`,
    missing: [...asked].filter((cur) => fx.missing.has(cur)).sort(),
  };
}
