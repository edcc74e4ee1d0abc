// The frame's shared lists, each read again only when a change may have touched a table it is made
// from: the accounts (with their cached balances, which every change of a transaction moves),
// the categories, and the exchange rates with the base currency.

import { useMemo } from "preact/hooks";
import { listAccounts } from "../core/accounts";
import { listCategories } from "../core/categories";
import type { ChangeLog } from "../core/changeSet";
import type { Db } from "../core/db";
import { loadFx } from "../core/fx";
import type { AppContextValue } from "./appContext";
import { useAsync } from "./useAsync";

export type FrameData = Pick<AppContextValue, "accounts" | "cats" | "fx" | "catPath" | "acctName">;

/** The lists as of the log's current version; undefined until each has been read once. */
export function useFrameData(db: Db, changes: ChangeLog): FrameData | undefined {
  const accounts = useAsync(() => listAccounts(db), [db, changes.lastTouch(["accounts"])]);
  const cats = useAsync(() => listCategories(db), [db, changes.lastTouch(["categories"])]);
  const fx = useAsync(() => loadFx(db), [db, changes.lastTouch(["fx_rates", "meta"])]);
  return useMemo(
    () =>
      accounts && cats && fx
        ? {
            accounts,
            cats,
            fx,
            catPath: new Map(cats.map((c) => [c.id, c.path])),
            acctName: new Map(accounts.map((a) => [a.id, a.name])),
          }
        : undefined,
    [accounts, cats, fx],
  );
}
