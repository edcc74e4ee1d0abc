// The bulk form of a new transaction: every row queued on a BulkWriter with explicit ids, so that
// transfer links are set in the first write. The statement texts and parameter orders are fixed:
// the import's row writer recognises them by their leading words and parameter counts.

import type { BulkWriter } from "./bulkWriter";
import type { TxnInput } from "./txnInput";

/**
 * Queues the transaction (and the counterpart of each transfer whose other side is not given as a
 * split of its own); answers its id. The caller flushes.
 */
export async function pushTransaction(
  bulk: BulkWriter,
  txn: TxnInput,
  payeeId: number | null,
  tagIds: readonly number[] = [],
): Promise<number> {
  const id = await bulk.id("transactions");
  const amount = txn.splits.reduce((total, s) => total + s.amount, 0);
  bulk.push(
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
    [
      id,
      txn.accountId,
      // A missing date reaches SQLite, whose NOT NULL message names the column.
      txn.date ?? null,
      txn.num ?? null,
      payeeId,
      txn.memo ?? null,
      amount,
      txn.status ?? "",
      txn.fitid ?? null,
      txn.invId ?? null,
      txn.importFp ?? null,
      txn.importBatch ?? null,
    ],
  );
  for (const tagId of tagIds) bulk.push("INSERT INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [id, tagId]);
  for (const split of txn.splits) {
    const splitId = split.id ?? (await bulk.id("splits"));
    const other = split.transferAccountId ?? null;
    const isTransfer = other !== null && other !== txn.accountId && split.linkSplitId === undefined;
    const counterpartId = isTransfer ? await bulk.id("transactions") : null;
    const partnerId = isTransfer ? await bulk.id("splits") : (split.linkSplitId ?? null);
    bulk.push(
      "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)",
      [splitId, id, other === null ? (split.categoryId ?? null) : null, other, partnerId, split.memo ?? null, split.amount],
    );
    if (!isTransfer) continue;
    const arriving = split.transferAmount ?? -split.amount;
    bulk.push(
      "INSERT INTO transactions (id, account_id, date, payee_id, memo, amount, status, import_batch) VALUES (?,?,?,?,?,?,?,?)",
      [counterpartId, other, txn.date, split.transferPayeeId ?? payeeId, txn.memo ?? null, arriving, split.transferStatus ?? "", txn.importBatch ?? null],
    );
    bulk.push("INSERT INTO splits (id, txn_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?)", [
      partnerId,
      counterpartId,
      txn.accountId,
      splitId,
      split.memo ?? null,
      arriving,
    ]);
  }
  return id;
}
