// The sidebar's account groups and the figures it shows: each open account's value in its own
// currency (its balance plus the market value of its holdings), group totals and net worth in the
// base currency at today's rates.

import type { AccountRow, AccountType } from "../core/accounts";
import type { FxConverter } from "../core/fx";

export const sidebarGroups: readonly { heading: string; types: readonly AccountType[] }[] = [
  { heading: "Banking", types: ["checking", "savings", "cash"] },
  { heading: "Credit cards", types: ["credit"] },
  { heading: "Investments", types: ["investment"] },
  { heading: "Property & debt", types: ["asset", "loan", "liability"] },
];

export interface SidebarAccount {
  account: AccountRow;
  /** In minor units of the account's currency. */
  value: number;
  /** In minor units of the base currency. */
  base: number;
}

export interface SidebarFigures {
  groups: { heading: string; total: number; accounts: SidebarAccount[] }[];
  netWorth: number;
}

/** Groups with at least one open account, in order; closed accounts count nowhere. */
export function sidebarFigures(
  accounts: readonly AccountRow[],
  holdings: ReadonlyMap<number, number>,
  fx: FxConverter,
  today: string,
): SidebarFigures {
  const open = accounts
    .filter((a) => !a.closed)
    .map((account) => {
      const value = account.balance + (holdings.get(account.id) ?? 0);
      return { account, value, base: fx.toBase(value, account.currency, today) };
    });
  const groups = sidebarGroups
    .map(({ heading, types }) => {
      const members = open.filter((a) => types.includes(a.account.type));
      return { heading, total: members.reduce((s, a) => s + a.base, 0), accounts: members };
    })
    .filter((g) => g.accounts.length > 0);
  return { groups, netWorth: open.reduce((s, a) => s + a.base, 0) };
}
