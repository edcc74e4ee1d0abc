// Writing and deleting investment entries. An entry and its cash side (a cleared transaction of the
// same account whose `inv_id` names the entry) are written and deleted in one transaction, so the
// file never holds one without the other; its lot picks go with it.

import type { BulkWriter } from "../core/bulkWriter";
import { ensureCategoryPath } from "../core/categories";
import type { Db } from "../core/db";
import { pushTransaction } from "../core/pushTransaction";
import { saveTransaction } from "../core/transactions";
import { completeInvTxn, type InvTxnInput, invCashMemo, invCashSplits } from "./invTxns";
import type { CostBasisMethod, InvTxnRow, LotPick } from "./lots";
import type { SecurityRow } from "./securities";

export const dividendCategory = "Income:Dividends";

const picksToWrite = (lots: readonly LotPick[] | undefined) => (lots ?? []).filter((p) => p.qty > 0);

const insertPick = "INSERT INTO lot_picks (sell_id, lot_id, qty) VALUES (?,?,?)";

/** Saves a new entry, or rewrites the one named by `id` with new picks and a new cash side; answers its id. */
export function saveInvestmentTxn(db: Db, inv: InvTxnInput): Promise<number> {
  return db.tx(async (t) => {
    const account = await t.get<{ currency: string }>("SELECT currency FROM accounts WHERE id = ?", [inv.accountId]);
    const { amount, qty, price } = completeInvTxn(inv, account?.currency ?? "USD");
    const category =
      inv.categoryId ?? (inv.action === "div" || inv.action === "reinv" ? await ensureCategoryPath(t, dividendCategory, true) : null);
    const values = [
      inv.accountId,
      inv.date,
      inv.action,
      inv.securityId,
      qty,
      price,
      amount,
      inv.fee ?? 0,
      category,
      inv.memo ?? null,
      inv.fitid ?? null,
    ];
    let id: number;
    if (inv.id !== undefined) {
      id = inv.id;
      const { changes } = await t.run(
        "UPDATE inv_txns SET account_id=?, date=?, action=?, security_id=?, qty=?, price=?, amount=?, fee=?, category_id=?, memo=?, fitid=? WHERE id=?",
        [...values, id],
      );
      // Writing the cash side of a vanished entry would leave an orphan transaction.
      if (changes === 0) throw new Error("This entry no longer exists");
      await t.run("DELETE FROM transactions WHERE inv_id = ?", [id]);
      await t.run("DELETE FROM lot_picks WHERE sell_id = ?", [id]);
    } else {
      id = await t.insert(
        "INSERT INTO inv_txns (account_id, date, action, security_id, qty, price, amount, fee, category_id, memo, fitid) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        values,
      );
    }
    for (const pick of picksToWrite(inv.lots)) await t.run(insertPick, [id, pick.lotId, pick.qty]);
    const security = await t.get<SecurityRow>("SELECT * FROM securities WHERE id = ?", [inv.securityId]);
    const splits = invCashSplits(inv.action, amount, category, invCashMemo(inv, qty, security!));
    if (splits) {
      await saveTransaction(t, {
        accountId: inv.accountId,
        date: inv.date,
        payee: security!.name,
        memo: inv.memo ?? null,
        invId: id,
        status: "c",
        splits,
      });
    }
    return id;
  });
}

/**
 * Queues a new entry with its picks and cash side on the writer (nothing is written before it is
 * flushed); answers the entry's id. The cash side carries the entry's import batch, so that undoing
 * the import removes it with the entry.
 */
export async function pushInvestmentTxn(
  bulk: BulkWriter,
  inv: InvTxnInput,
  security: SecurityRow,
  categoryId: number | null,
  payeeId: number | null,
  currency = "USD",
): Promise<number> {
  const { amount, qty, price } = completeInvTxn(inv, currency);
  const id = await bulk.id("inv_txns");
  bulk.push(
    "INSERT INTO inv_txns (id, account_id, date, action, security_id, qty, price, amount, fee, category_id, memo, fitid, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
    [
      id,
      inv.accountId,
      inv.date,
      inv.action,
      security.id,
      qty,
      price,
      amount,
      inv.fee ?? 0,
      categoryId,
      inv.memo ?? null,
      inv.fitid ?? null,
      inv.importFp ?? null,
      inv.importBatch ?? null,
    ],
  );
  for (const pick of picksToWrite(inv.lots)) bulk.push(insertPick, [id, pick.lotId, pick.qty]);
  const splits = invCashSplits(inv.action, amount, categoryId, invCashMemo(inv, qty, security));
  if (splits) {
    await pushTransaction(
      bulk,
      { accountId: inv.accountId, date: inv.date, memo: inv.memo ?? null, invId: id, status: "c", importBatch: inv.importBatch ?? null, splits },
      payeeId,
    );
  }
  return id;
}

/** Deletes the entry, its cash side and every pick that names it. */
export function deleteInvestmentTxn(db: Db, id: number): Promise<void> {
  return db.tx(async (t) => {
    await t.run("DELETE FROM transactions WHERE inv_id = ?", [id]);
    await t.run("DELETE FROM inv_txns WHERE id = ?", [id]);
  });
}

export interface InvTxnListRow extends InvTxnRow {
  symbol: string | null;
  security: string;
}

/** The account's entries, newest first (on one date the higher id first); with a limit only the newest ones. */
export function listInvestmentTxns(db: Db, accountId: number, { limit }: { limit?: number } = {}): Promise<InvTxnListRow[]> {
  return db.query<InvTxnListRow>(
    [
      "SELECT t.*, s.symbol, s.name AS security FROM inv_txns t JOIN securities s ON s.id = t.security_id",
      "WHERE t.account_id = ? ORDER BY t.date DESC, t.id DESC",
      ...(limit === undefined ? [] : ["LIMIT ?"]),
    ].join("\n"),
    limit === undefined ? [accountId] : [accountId, limit],
  );
}

export async function setCostBasis(db: Db, accountId: number, method: CostBasisMethod): Promise<void> {
  await db.run("UPDATE accounts SET cost_basis = ? WHERE id = ?", [method, accountId]);
}
