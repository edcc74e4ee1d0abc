// The market value of each investment account's holdings, as the frame's sidebar adds it to the
// account's cash balance. Kept per connection until the investment data version moves, so that a
// change elsewhere (a register save) does not replay every investment account.

import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { loadHoldings } from "./holdings";
import { investmentDataVersion } from "./investmentDataVersion";

const kept = new WeakMap<DbDriver, { version: number; values: Map<number, number> }>();

/** Account id → the summed value of its holdings, minor units of the account's currency. */
export async function accountHoldingValues(db: Db): Promise<Map<number, number>> {
  const version = await investmentDataVersion(db);
  const hit = kept.get(db.driver);
  if (hit?.version === version) return hit.values;
  const values = new Map<number, number>();
  for (const h of await loadHoldings(db)) values.set(h.accountId, (values.get(h.accountId) ?? 0) + h.value);
  kept.set(db.driver, { version, values });
  return values;
}
