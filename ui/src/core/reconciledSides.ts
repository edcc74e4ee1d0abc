// Whether a change of one transaction would alter a reconciled transaction: the transaction
// itself, or the other side of one of its transfers, which every save and delete of this side
// rewrites too. A reconciled entry changed behind the user's back no longer matches its statement.

import type { Db } from "./db";
import { findPayee } from "./payees";
import { arrivingAmount, currencyCrossing, isTransferOut, oldPairs, readOldSplits, type TxnInput } from "./transactions";

/** A reconciled other side of a transfer: what an edit of this side may rewrite in it. */
interface ReconciledSide {
  id: number;
  amount: number;
  transfer_account_id: number;
  date: string;
  payee_id: number | null;
  splits: number;
}

const reconciledSidesSql = [
  "SELECT p.id, p.amount, p.transfer_account_id, t.date, t.payee_id,",
  "(SELECT COUNT(*) FROM all_splits a WHERE a.txn_id = p.txn_id) AS splits",
  "FROM splits s JOIN splits p ON p.id = s.link_split_id JOIN transactions t ON t.id = p.txn_id",
  "WHERE s.txn_id = ? AND t.status = 'R'",
].join(" ");

/**
 * True when saving `rewrite` over the transaction (or, with null, deleting it) would change a
 * reconciled transaction. An other side changes when it goes (its transfer is removed or points
 * elsewhere) or when its amount, its date, its account link or, for a one-split side, its payee
 * would differ; memos, nums and categories of this side never reach it.
 */
export async function touchesReconciled(db: Db, txnId: number, rewrite: TxnInput | null): Promise<boolean> {
  const own = await db.get<{ status: string }>("SELECT status FROM transactions WHERE id = ?", [txnId]);
  if (!own) return false;
  if (own.status === "R") return true;
  const sides = new Map((await db.query<ReconciledSide>(reconciledSidesSql, [txnId])).map((side) => [side.id, side]));
  if (sides.size === 0) return false;
  if (rewrite === null) return true;
  const { counterparts, ratios } = oldPairs(await readOldSplits(db, txnId));
  const crossesCurrency = await currencyCrossing(db, rewrite);
  // The payee the save gives a one-split side: none, or NaN for one it creates, which no side has.
  const payee = rewrite.payee?.trim() ? ((await findPayee(db, rewrite.payee)) ?? Number.NaN) : null;
  for (const split of rewrite.splits) {
    if (!isTransferOut(split, rewrite.accountId)) continue;
    const partnerId = counterparts.get(split.transferAccountId as number)?.shift();
    const side = partnerId === undefined ? undefined : sides.get(partnerId);
    if (!side) continue;
    const arriving = await arrivingAmount(db, rewrite, split, ratios.get(side.id), crossesCurrency);
    const kept =
      arriving === side.amount &&
      rewrite.date === side.date &&
      side.transfer_account_id === rewrite.accountId &&
      (side.splits !== 1 || side.payee_id === payee);
    if (!kept) return true;
  }
  // A side that no split of the edit takes over is deleted.
  return [...counterparts.values()].some((left) => left.some((id) => sides.has(id)));
}
