// The 16 migration scripts. Script n brings a file from version n - 1 to version n; openDb applies
// the pending ones each time a file is opened.

import type { Db } from "./db";
import { rescaleToMinorUnitsSql } from "./rescale";
import { addColumnSql, createSql, recomputeCachedBalancesSql, schemaObject } from "./schema";

function create(...names: string[]): string[] {
  return names.map((name) => `${createSql(schemaObject(name))};`);
}

function addColumns(table: string, ...columns: string[]): string[] {
  return columns.map((c) => addColumnSql(table, c));
}

/** Moves the one plain split of a transaction into the transaction row (migration 12). */
export const inlineConversionSql = [
  "UPDATE transactions SET inl = 1, category_id = (SELECT s.category_id FROM splits s WHERE s.txn_id = transactions.id) WHERE (SELECT COUNT(*) FROM splits s WHERE s.txn_id = transactions.id) = 1 AND EXISTS (SELECT 1 FROM splits s WHERE s.txn_id = transactions.id AND s.transfer_account_id IS NULL AND s.link_split_id IS NULL AND s.memo IS NULL AND s.amount = transactions.amount);",
  "DELETE FROM splits WHERE txn_id IN (SELECT id FROM transactions WHERE inl = 1);",
].join("\n");

export const migrations: readonly string[] = [
  [
    ...create("accounts", "categories", "categories_name", "payees", "transactions"),
    ...create("transactions_account_date", "transactions_date", "transactions_fitid"),
    "-- Every transaction has >= 1 split. A split either has a category, a transfer account, or neither (uncategorised).",
    ...create("splits", "splits_txn", "splits_category", "securities", "prices", "inv_txns", "inv_txns_account"),
    ...create("lot_picks", "recurring", "meta"),
  ],
  create("tags", "txn_tags", "txn_tags_tag"),
  create("fx_rates"),
  [...addColumns("accounts", "cost_basis"), ...create("rules")],
  [
    ...addColumns("transactions", "import_fp"),
    ...addColumns("inv_txns", "import_fp"),
    ...create("transactions_import_fp", "inv_txns_import_fp"),
  ],
  // Amounts become ISO 4217 minor units; the rescale rides in the same script, so the version never
  // moves without it.
  ["SELECT 1; -- amounts are ISO 4217 minor units", rescaleToMinorUnitsSql],
  [
    ...addColumns("accounts", "balance_cached"),
    `${recomputeCachedBalancesSql};`,
    ...create("accounts_balance_ai", "accounts_balance_ad", "accounts_balance_au"),
  ],
  [
    ...addColumns("transactions", "import_batch"),
    ...addColumns("inv_txns", "import_batch"),
    ...create("transactions_import_batch", "inv_txns_import_batch", "balance_snapshots", "balance_snapshots_asof"),
  ],
  ["DROP INDEX IF EXISTS transactions_import_batch;"],
  ["DROP INDEX IF EXISTS transactions_import_fp;"],
  create("accounts_balance_snap_ai", "accounts_balance_snap_ad", "accounts_balance_snap_au"),
  [...addColumns("transactions", "inl", "category_id"), inlineConversionSql, ...create("all_splits")],
  ["DROP INDEX IF EXISTS transactions_date;"],
  create("budgets", "loans"),
  [
    ...addColumns("budgets", "rollover", "rollover_from"),
    ...addColumns("recurring", "every", "day"),
    ...addColumns("loans", "io_periods"),
  ],
  [
    ...addColumns("transactions", "bank_date", "bank_amount"),
    ...create("account_external_ids", "account_external_ids_account"),
    // Where two accounts claimed one bank account, the one the import matched first keeps it.
    "INSERT OR IGNORE INTO account_external_ids (external_id, account_id) SELECT external_id, id FROM accounts WHERE external_id <> '' ORDER BY closed, name, id;",
    // What the bank said at import is not known for what is booked: what is booked stands in for it.
    "UPDATE transactions SET bank_date = date, bank_amount = amount WHERE fitid GLOB 'sfin:*';",
  ],
].map((statements) => statements.join("\n"));

/**
 * Brings the file to the current version, one script at a time, each with its version step in one
 * transaction: through the driver's migrate (the host runs schema changes nowhere else), else as a
 * plain transaction of the Db. A failing script leaves the file at the version before it.
 */
export async function applyMigrations(db: Db): Promise<void> {
  const version = (await db.get<{ user_version: number }>("PRAGMA user_version"))?.user_version ?? 0;
  for (let n = version + 1; n <= migrations.length; n++) {
    const script = migrations[n - 1];
    if (db.driver.migrate) {
      await db.driver.migrate(script, n);
    } else {
      await db.tx(async (t) => {
        await t.exec(script);
        await t.exec(`PRAGMA user_version = ${n}`);
      }, null);
    }
  }
}
