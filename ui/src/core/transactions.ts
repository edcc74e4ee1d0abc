// Saving, deleting and clearing transactions. Every transfer between two accounts is a pair: two
// splits in two transactions that name each other's account and link to each other; whatever is
// done to one side is done to the other here.

import type { Db } from "./db";
import { roundHalfUp } from "./money";
import { loadFx } from "./fx";
import { NameIdCache } from "./nameIdCache";
import { ensurePayee } from "./payees";
import { pushTransaction } from "./pushTransaction";
import type { SplitRow } from "./register";
import { StatementBatch } from "./statementBatch";
import { setTxnTags } from "./tags";
import { type SplitInput, type TxnInput, type TxnStatus, toggledCleared } from "./txnInput";

export { type SplitInput, type TxnInput, type TxnStatus, toggledCleared };

export const isTransferOut = (split: SplitInput, accountId: number) =>
  split.transferAccountId != null && split.transferAccountId !== accountId;

/** The amount arriving in the other account: the converted amount, negated. */
export async function transferAmountFor(db: Db, from: number, to: number, amount: number, date: string): Promise<number> {
  const read = (id: number) => db.get<{ currency: string; name: string }>("SELECT currency, name FROM accounts WHERE id = ?", [id]);
  const source = await read(from);
  const target = await read(to);
  if (!source || !target) throw new Error("Transfer account not found");
  const fx = await loadFx(db);
  const converted = fx.convert(amount, source.currency, target.currency, date);
  if (fx.missing.size > 0) {
    // The amount asked for is named by the way the money goes: a deposit here left the other account.
    const side = `${amount > 0 ? "leaving" : "received in"} ${target.name} (${target.currency})`;
    throw new Error(`No exchange rate for ${[...fx.missing].join(", ")}: enter the amount ${side}, or add a rate in Settings.`);
  }
  return -converted;
}

const recomputeTxnAmountSql = "UPDATE transactions SET amount = (SELECT COALESCE(SUM(amount), 0) FROM all_splits WHERE txn_id = ?) WHERE id = ?";

export async function recomputeTxnAmount(db: Db, txnId: number): Promise<void> {
  await db.run(recomputeTxnAmountSql, [txnId, txnId]);
}

/** Removes one side of a transfer: its split, and its transaction when nothing else is left in it. */
export async function deleteLinkedSplit(db: Db, splitId: number): Promise<void> {
  const split = await db.get<SplitRow>("SELECT * FROM splits WHERE id = ?", [splitId]);
  if (!split) return;
  await db.run("DELETE FROM splits WHERE id = ?", [splitId]);
  const left = await db.get<{ n: number }>("SELECT COUNT(*) AS n FROM all_splits WHERE txn_id = ?", [split.txn_id]);
  if (left?.n === 0) await db.run("DELETE FROM transactions WHERE id = ?", [split.txn_id]);
  else await recomputeTxnAmount(db, split.txn_id);
}

/** Saves a new transaction (id absent) or rewrites one, with the other side of every transfer. */
export async function saveTransaction(db: Db, input: TxnInput): Promise<number> {
  if (input.splits.length === 0) throw new Error("A transaction needs at least one split");
  return db.tx(async (t) => {
    const txn: TxnInput = { ...input, splits: input.splits.map((s) => ({ ...s })) };
    // An edit's own splits are read while the payee is looked up: both reads travel together.
    const oldSplits = txn.id === undefined ? null : readEditedSplits(t, txn.id);
    const payeeId = txn.payee?.trim() ? await ensurePayee(t, txn.payee) : null;
    const crossesCurrency = await currencyCrossing(t, txn);
    if (txn.id === undefined) {
      for (const split of txn.splits) {
        if (isTransferOut(split, txn.accountId) && split.transferAmount === undefined && crossesCurrency(split)) {
          split.transferAmount = await transferAmountFor(t, txn.accountId, split.transferAccountId as number, split.amount, txn.date);
        }
      }
      const batch = new StatementBatch(t);
      const tagIds = await new NameIdCache(batch, "tags").all(txn.tags);
      const id = await pushTransaction(batch, txn, payeeId, tagIds);
      await batch.flush();
      return id;
    }
    const edited = await oldSplits;
    if (!edited) throw new Error(entryDeleted);
    return rewriteTransaction(t, { ...txn, id: txn.id }, payeeId, edited, crossesCurrency);
  });
}

/** Whether a transfer split's other account keeps another currency than the transaction's. */
export type CurrencyCrossing = (split: SplitInput) => boolean;

/** Reads the account currencies once, and only when the transaction has a transfer. */
export async function currencyCrossing(t: Db, txn: TxnInput): Promise<CurrencyCrossing> {
  const currencies = txn.splits.some((s) => s.transferAccountId != null)
    ? new Map((await t.query<{ id: number; currency: string }>("SELECT id, currency FROM accounts")).map((r) => [r.id, r.currency]))
    : new Map<number, string>();
  return (split) => currencies.get(split.transferAccountId as number) !== currencies.get(txn.accountId);
}

export type OldSplit = SplitRow & { other: number | null };

/** What saving an edit of an entry that is gone answers: the person may have kept it open across its deletion or an undo. */
const entryDeleted = "This entry was deleted (an undo may have removed it), so your edit was not saved.";

/** The splits of an entry about to be rewritten; null when the entry is gone. */
async function readEditedSplits(t: Db, txnId: number): Promise<OldSplit[] | null> {
  const [present, splits] = await Promise.all([t.get("SELECT 1 FROM transactions WHERE id = ?", [txnId]), readOldSplits(t, txnId)]);
  return present ? splits : null;
}

export function readOldSplits(t: Db, txnId: number): Promise<OldSplit[]> {
  return t.query<OldSplit>(
    "SELECT s.*, o.amount AS other FROM splits s LEFT JOIN splits o ON o.id = s.link_split_id WHERE s.txn_id = ?",
    [txnId],
  );
}

/** The other sides of a transaction's transfers before an edit, and the rate each pair was entered at. */
export interface OldPairs {
  /** Per transfer account, the partner split ids in the order read; an edit takes them from the front. */
  counterparts: Map<number, number[]>;
  /** Partner split id → partner amount / own amount. */
  ratios: Map<number, number>;
}

export function oldPairs(oldSplits: readonly OldSplit[]): OldPairs {
  const counterparts = new Map<number, number[]>();
  const ratios = new Map<number, number>();
  for (const old of oldSplits) {
    if (old.link_split_id === null || old.transfer_account_id === null) continue;
    counterparts.set(old.transfer_account_id, [...(counterparts.get(old.transfer_account_id) ?? []), old.link_split_id]);
    if (old.other !== null && old.amount !== 0) ratios.set(old.link_split_id, old.other / old.amount);
  }
  return { counterparts, ratios };
}

/**
 * What an edited transfer split brings to its other side: the amount given, else (between
 * currencies) the amount at the rate the pair was entered at or, for a new pair, today's rate,
 * else minus the amount.
 */
export async function arrivingAmount(
  t: Db,
  txn: TxnInput,
  split: SplitInput,
  ratio: number | undefined,
  crossesCurrency: CurrencyCrossing,
): Promise<number> {
  if (split.transferAmount !== undefined) return split.transferAmount;
  if (!crossesCurrency(split)) return -split.amount;
  return ratio !== undefined
    ? roundHalfUp(split.amount * ratio)
    : transferAmountFor(t, txn.accountId, split.transferAccountId as number, split.amount, txn.date);
}

// Everything is read first (the old splits, the transfer partners, rates); the writes then go to
// the host as one batch. Splits get ids of their own in advance only when a transfer links them.
async function rewriteTransaction(
  t: Db,
  txn: TxnInput & { id: number },
  payeeId: number | null,
  oldSplits: readonly OldSplit[],
  crossesCurrency: CurrencyCrossing,
): Promise<number> {
  const { counterparts, ratios } = oldPairs(oldSplits);
  const batch = new StatementBatch(t);
  const linked = txn.splits.some((s) => isTransferOut(s, txn.accountId));
  batch.push("DELETE FROM splits WHERE txn_id = ?", [txn.id]);
  batch.push(
    "UPDATE transactions SET account_id=?, date=?, num=?, payee_id=?, memo=?, amount=?, status=?, fitid=COALESCE(?, fitid), inv_id=COALESCE(?, inv_id), inl=0, category_id=NULL WHERE id=?",
    [
      txn.accountId,
      txn.date,
      txn.num ?? null,
      payeeId,
      txn.memo ?? null,
      txn.splits.reduce((total, s) => total + s.amount, 0),
      txn.status ?? "",
      txn.fitid ?? null,
      txn.invId ?? null,
      txn.id,
    ],
  );
  for (const split of txn.splits) {
    const other = split.transferAccountId ?? null;
    const category = other === null ? (split.categoryId ?? null) : null;
    if (!linked) {
      batch.push("INSERT INTO splits (txn_id, category_id, transfer_account_id, memo, amount) VALUES (?,?,?,?,?)", [
        txn.id,
        category,
        other,
        split.memo ?? null,
        split.amount,
      ]);
      continue;
    }
    const splitId = await batch.id("splits");
    const insertSplit = (link: number | null) =>
      batch.push("INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)", [
        splitId,
        txn.id,
        category,
        other,
        link,
        split.memo ?? null,
        split.amount,
      ]);
    if (other === null || other === txn.accountId) {
      insertSplit(null);
      continue;
    }
    const partnerId = counterparts.get(other)?.shift();
    const partner =
      partnerId === undefined ? undefined : await t.get<SplitRow>("SELECT * FROM splits WHERE id = ?", [partnerId]);
    const arriving = await arrivingAmount(t, txn, split, partner && ratios.get(partner.id), crossesCurrency);
    if (partner) {
      const count = await t.get<{ n: number }>("SELECT COUNT(*) AS n FROM all_splits WHERE txn_id = ?", [partner.txn_id]);
      insertSplit(partner.id);
      batch.push("UPDATE splits SET amount = ?, link_split_id = ?, transfer_account_id = ? WHERE id = ?", [
        arriving,
        splitId,
        txn.accountId,
        partner.id,
      ]);
      batch.push("UPDATE transactions SET date = ? WHERE id = ?", [txn.date, partner.txn_id]);
      if (count?.n === 1) batch.push("UPDATE transactions SET payee_id = ? WHERE id = ?", [payeeId, partner.txn_id]);
      batch.push(recomputeTxnAmountSql, [partner.txn_id, partner.txn_id]);
    } else {
      const counterpartId = await batch.id("transactions");
      const newPartner = await batch.id("splits");
      insertSplit(newPartner);
      batch.push("INSERT INTO transactions (id, account_id, date, payee_id, memo, amount) VALUES (?,?,?,?,?,?)", [
        counterpartId,
        other,
        txn.date,
        payeeId,
        txn.memo ?? null,
        arriving,
      ]);
      batch.push("INSERT INTO splits (id, txn_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?)", [
        newPartner,
        counterpartId,
        txn.accountId,
        splitId,
        split.memo ?? null,
        arriving,
      ]);
    }
  }
  // An edit's tags, when it has none, go with the batch; named tags are looked up one by one.
  if (txn.tags?.length === 0) batch.push("DELETE FROM txn_tags WHERE txn_id = ?", [txn.id]);
  await batch.flush();
  for (const leftOver of counterparts.values()) {
    for (const partnerId of leftOver) await deleteLinkedSplit(t, partnerId);
  }
  if (txn.tags !== undefined && txn.tags.length > 0) await setTxnTags(t, txn.id, txn.tags);
  return txn.id;
}

/** Deletes the transaction, the other side of each of its transfers, and its investment entry. */
export function deleteTransaction(db: Db, id: number): Promise<void> {
  return db.tx(async (t) => {
    const txn = await t.get<{ inv_id: number | null }>("SELECT inv_id FROM transactions WHERE id = ?", [id]);
    if (!txn) return;
    const linked = await t.query<SplitRow>("SELECT * FROM splits WHERE txn_id = ? AND link_split_id IS NOT NULL", [id]);
    for (const split of linked) await deleteLinkedSplit(t, split.link_split_id as number);
    await t.run("DELETE FROM transactions WHERE id = ?", [id]);
    if (txn.inv_id !== null) await t.run("DELETE FROM inv_txns WHERE id = ?", [txn.inv_id]);
  });
}

export async function setTxnStatus(db: Db, ids: readonly number[], status: TxnStatus): Promise<void> {
  if (ids.length === 0) return;
  await db.run(`UPDATE transactions SET status = ? WHERE id IN (${ids.map(() => "?").join(",")})`, [status, ...ids]);
}
