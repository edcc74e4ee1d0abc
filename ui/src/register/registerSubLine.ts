// The line under the register's title: the account type, how many transactions the account has,
// and what the filter found.

import type { AccountType } from "../core/accounts";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { countText, groupDigits } from "../kit/countText";

export interface RegisterCounts {
  type: AccountType | undefined;
  /** Transactions of the account. */
  count: number;
  /** Rows loaded (the newest ones, or the search's page). */
  loaded: number;
  filtering: boolean;
  /** The search's match count once it answers the filter as it stands. */
  matches?: number;
  /** The search for the filter as it stands failed: the rows are narrowed among the newest only. */
  stopped?: boolean;
}

export function registerSubLine({ type, count, loaded, filtering, matches, stopped }: RegisterCounts): string {
  let line = `${type ? accountTypeLabel(type) : ""} · ${countText(count, "transaction", "transactions")}`;
  if (!filtering) return count > loaded ? `${line} (showing newest; filter to search all)` : line;
  if (stopped) return `${line} · the search stopped: matches among the newest ${groupDigits(loaded)} only`;
  if (matches === undefined) return `${line} · searching…`;
  line += ` · ${countText(matches, "match", "matches")}`;
  return matches > loaded ? `${line} (showing newest ${groupDigits(loaded)})` : line;
}
