// The frame's data, each part read again only when a change may have touched a table it is made
// from: the accounts (with their cached balances, which every change of a transaction moves), the
// categories, the exchange rates with the base currency, the investment accounts' holdings and the
// count of due bills.

import { useMemo } from "preact/hooks";
import { listAccounts } from "../core/accounts";
import { listCategories } from "../core/categories";
import type { ChangeLog } from "../core/changeSet";
import { localToday } from "../core/dates";
import type { Db } from "../core/db";
import { loadFx } from "../core/fx";
import { accountHoldingValues } from "../investments/accountHoldingValues";
import { dueBillCount } from "../planning/dueBills";
import type { AppContextValue } from "./appContext";
import { useAsync } from "./useAsync";

export interface FrameData {
  shared: Pick<AppContextValue, "accounts" | "cats" | "fx" | "catPath" | "acctName">;
  /** Account id → the market value of its holdings. */
  holdings: ReadonlyMap<number, number>;
  dueCount: number;
}

// What a valuation reads; a change of an account's balance alone is answered from the holdings'
// own cache, which keeps them until the investment data version moves.
const holdingTables = ["inv_txns", "lot_picks", "prices", "accounts"];

/** The data as of the log's current version; undefined until each part has been read once. */
export function useFrameData(db: Db, changes: ChangeLog): FrameData | undefined {
  const accounts = useAsync(() => listAccounts(db), [db, changes.lastTouch(["accounts"])]);
  const cats = useAsync(() => listCategories(db), [db, changes.lastTouch(["categories"])]);
  const fx = useAsync(() => loadFx(db), [db, changes.lastTouch(["fx_rates", "meta"])]);
  const holdings = useAsync(() => accountHoldingValues(db), [db, changes.lastTouch(holdingTables)]);
  // Due from today: a new day counts again, as does any change of a schedule.
  const today = localToday();
  const dueCount = useAsync(() => dueBillCount(db, today), [db, changes.lastTouch(["recurring"]), today]);
  return useMemo(
    () =>
      accounts && cats && fx && holdings && dueCount !== undefined
        ? {
            shared: {
              accounts,
              cats,
              fx,
              catPath: new Map(cats.map((c) => [c.id, c.path])),
              acctName: new Map(accounts.map((a) => [a.id, a.name])),
            },
            holdings,
            dueCount,
          }
        : undefined,
    [accounts, cats, fx, holdings, dueCount],
  );
}
