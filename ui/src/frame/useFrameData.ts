// The frame's data, each part read again only when a change may have touched a table it is made
// from: the accounts (with their cached balances, which every change of a transaction moves), the
// categories, the exchange rates with the base currency, the investment accounts' holdings and the
// count of due bills. The parts are shown together: until every part due again has arrived the
// frame keeps what it showed, so a balance never appears beside the holdings of another version.

import { useMemo, useRef } from "preact/hooks";
import { listAccounts } from "../core/accounts";
import { listCategories } from "../core/categories";
import type { ChangeLog } from "../core/changeSet";
import { localToday } from "../core/dates";
import type { Db } from "../core/db";
import { loadFx } from "../core/fx";
import { accountHoldingValues } from "../investments/accountHoldingValues";
import { dueBillCount } from "../planning/dueBills";
import type { AppContextValue } from "../kit/appContext";
import { useAsync } from "../kit/useAsync";

export interface FrameData {
  shared: Pick<AppContextValue, "accounts" | "cats" | "fx" | "catPath" | "acctName">;
  /** Account id → the market value of its holdings. */
  holdings: ReadonlyMap<number, number>;
  dueCount: number;
}

/** A part's value with the point of the log it was read at. */
interface Part<T> {
  at: number | string;
  value: T;
}

function usePart<T>(db: Db, load: (db: Db) => Promise<T>, at: number | string, tell: (text: string) => void): Part<T> | undefined {
  return useAsync(async () => ({ at, value: await load(db) }), [db, at], false, tell);
}

const isAt = <T>(part: Part<T> | undefined, at: number | string): part is Part<T> => part?.at === at;

// What a valuation reads; a change of an account's balance alone is answered from the holdings'
// own cache, which keeps them until the investment data version moves.
const holdingTables = ["inv_txns", "lot_picks", "prices", "accounts"];

/** The data as of the log's current version once it has all arrived; undefined until the first. A failed read is told through `tell`. */
export function useFrameData(db: Db, changes: ChangeLog, tell: (text: string) => void): FrameData | undefined {
  const today = localToday();
  const at = {
    accounts: changes.lastTouch(["accounts"]),
    cats: changes.lastTouch(["categories"]),
    fx: changes.lastTouch(["fx_rates", "meta"]),
    holdings: changes.lastTouch(holdingTables),
    // Due from today: a new day counts again, as does any change of a schedule.
    due: `${changes.lastTouch(["recurring"])} ${today}`,
  };
  const accounts = usePart(db, listAccounts, at.accounts, tell);
  const cats = usePart(db, listCategories, at.cats, tell);
  const fx = usePart(db, loadFx, at.fx, tell);
  const holdings = usePart(db, accountHoldingValues, at.holdings, tell);
  const due = usePart(db, (d) => dueBillCount(d, today), at.due, tell);
  const complete =
    isAt(accounts, at.accounts) && isAt(cats, at.cats) && isAt(fx, at.fx) && isAt(holdings, at.holdings) && isAt(due, at.due);
  const built = useMemo(
    () =>
      complete
        ? {
            shared: {
              accounts: accounts.value,
              cats: cats.value,
              fx: fx.value,
              catPath: new Map(cats.value.map((c) => [c.id, c.path])),
              acctName: new Map(accounts.value.map((a) => [a.id, a.name])),
            },
            holdings: holdings.value,
            dueCount: due.value,
          }
        : undefined,
    [complete, accounts, cats, fx, holdings, due],
  );
  const shown = useRef<FrameData | undefined>(undefined);
  if (built) shown.current = built;
  return shown.current;
}
