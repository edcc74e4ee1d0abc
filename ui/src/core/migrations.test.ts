import { describe, expect, it } from "vitest";
import { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { migrations } from "./migrations";
import { openDb } from "./openDb";
import { finalSchemaSql } from "./schema";
import { driverFactories } from "../platform/testSupport";

async function dbAtVersion(open: () => Promise<DbDriver>, version: number): Promise<Db> {
  const driver = await open();
  for (let n = 1; n <= version; n++) {
    if (driver.migrate) await driver.migrate(migrations[n - 1], n);
    else await driver.exec(`${migrations[n - 1]}\nPRAGMA user_version = ${n};`);
  }
  return new Db(driver);
}

async function amounts(db: Db, sql: string): Promise<number[]> {
  return (await db.query<{ v: number }>(sql)).map((r) => r.v);
}

describe.each(driverFactories)("migrations on the $name road", ({ open }) => {
  it("build on an empty file the objects of the current schema, in order, with their stored texts", async () => {
    const db = await openDb(await open());
    const stored = new Map(
      (await db.query<{ name: string; sql: string }>("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid")).map((r) => [r.name, r.sql]),
    );
    expect([...stored.keys()]).toEqual([
      "accounts", "categories", "categories_name", "payees", "transactions", "transactions_account_date", "transactions_fitid",
      "splits", "splits_txn", "splits_category", "securities", "prices", "inv_txns", "inv_txns_account", "lot_picks", "recurring",
      "meta", "tags", "txn_tags", "txn_tags_tag", "fx_rates", "rules", "inv_txns_import_fp", "accounts_balance_ai",
      "accounts_balance_ad", "accounts_balance_au", "inv_txns_import_batch", "balance_snapshots", "balance_snapshots_asof",
      "accounts_balance_snap_ai", "accounts_balance_snap_ad", "accounts_balance_snap_au", "all_splits", "budgets", "loans",
      "account_external_ids", "account_external_ids_account",
    ]);
    // Columns added by later migrations follow the table's first text as SQLite appends them.
    expect(stored.get("accounts")).toBe(
      [
        "CREATE TABLE accounts (",
        "  id INTEGER PRIMARY KEY,",
        "  name TEXT NOT NULL UNIQUE COLLATE NOCASE,",
        "  type TEXT NOT NULL CHECK (type IN ('checking','savings','credit','cash','loan','investment','asset','liability')),",
        "  currency TEXT NOT NULL DEFAULT 'USD',",
        "  closed INTEGER NOT NULL DEFAULT 0,",
        "  external_id TEXT",
        ", cost_basis TEXT NOT NULL DEFAULT 'fifo' CHECK (cost_basis IN ('fifo', 'average')), balance_cached INTEGER NOT NULL DEFAULT 0)",
      ].join("\n"),
    );
    expect(stored.get("payees")).toBe("CREATE TABLE payees (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE)");
    expect(stored.get("categories_name")).toBe("CREATE UNIQUE INDEX categories_name ON categories(COALESCE(parent_id, 0), name COLLATE NOCASE)");
    expect(stored.get("accounts_balance_au")).toBe(
      [
        "CREATE TRIGGER accounts_balance_au AFTER UPDATE OF amount, account_id ON transactions BEGIN",
        "  UPDATE accounts SET balance_cached = balance_cached - OLD.amount WHERE id = OLD.account_id;",
        "  UPDATE accounts SET balance_cached = balance_cached + NEW.amount WHERE id = NEW.account_id;",
        "END",
      ].join("\n"),
    );
    expect(stored.get("all_splits")).toBe(
      [
        "CREATE VIEW all_splits AS",
        "SELECT id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount FROM splits",
        "UNION ALL",
        "SELECT -id, id, category_id, NULL, NULL, NULL, amount FROM transactions WHERE inl = 1",
      ].join("\n"),
    );
  });

  it("leave exactly the schema that dump-schema prints for the host", async () => {
    const db = await openDb(await open());
    const stored = await db.query<{ sql: string }>("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    const version = (await db.get<{ user_version: number }>("PRAGMA user_version"))?.user_version;
    const expected = finalSchemaSql();
    const header = expected.split("\r\n")[0];
    const actual = [header, ...stored.map((r) => `${r.sql};`), `PRAGMA user_version = ${version};`].join("\n");
    expect(actual.replace(/\n/g, "\r\n")).toBe(expected);
  });

  it("upgrade a version 5 file, rescaling its amounts to minor units once", async () => {
    const db = await dbAtVersion(open, 5);
    await db.exec(
      [
        "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Yen', 'checking', 'JPY'), (2, 'Dinar', 'savings', 'bhd'), (3, 'Dollar', 'cash', 'USD'), (4, 'Euro', 'cash', 'EUR');",
        "INSERT INTO transactions (id, account_id, date, amount) VALUES (1, 1, '2024-01-01', 12345), (2, 1, '2024-01-02', 150), (3, 1, '2024-01-03', -150), (4, 2, '2024-01-01', 250), (5, 3, '2024-01-01', 12345), (6, 4, '2024-01-01', -150);",
        "INSERT INTO splits (txn_id, memo, amount) VALUES (1, 'm', 12345), (3, 'm', -150), (4, 'm', 250), (5, 'm', 12345);",
        "INSERT INTO securities (id, name) VALUES (1, 'Fund');",
        "INSERT INTO inv_txns (account_id, date, action, security_id, amount, fee) VALUES (1, '2024-01-01', 'buy', 1, 150, -250), (2, '2024-01-01', 'buy', 1, 7, 1);",
        "INSERT INTO recurring (account_id, payee, amount, freq, next_date) VALUES (1, 'Rent', -12345, 'monthly', '2024-02-01');",
      ].join("\n"),
    );
    await openDb(db.driver);
    expect(await amounts(db, "SELECT amount AS v FROM transactions ORDER BY id")).toEqual([123, 2, -2, 2500, 12345, -150]);
    expect(await amounts(db, "SELECT amount AS v FROM splits ORDER BY id")).toEqual([123, -2, 2500, 12345]);
    expect(await amounts(db, "SELECT amount AS v FROM inv_txns UNION ALL SELECT fee FROM inv_txns")).toEqual([2, 70, -3, 10]);
    expect(await amounts(db, "SELECT amount AS v FROM recurring")).toEqual([-123]);
    expect(await amounts(db, "SELECT balance_cached AS v FROM accounts ORDER BY id")).toEqual([123, 2500, 12345, -150]);
    expect(await amounts(db, "SELECT typeof(amount) = 'integer' AS v FROM transactions")).toEqual(Array(6).fill(1));
  });

  it("keep a version 5 file whole when the rescale fails", async () => {
    const db = await dbAtVersion(open, 5);
    await db.exec(
      [
        "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Yen', 'checking', 'JPY');",
        "INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-01-01', 12345);",
        "CREATE TEMP TRIGGER refuse_rescale BEFORE UPDATE ON main.transactions BEGIN SELECT RAISE(ABORT, 'rescale refused'); END;",
      ].join("\n"),
    );
    await expect(openDb(db.driver)).rejects.toThrow("rescale refused");
    expect(await db.get("PRAGMA user_version")).toEqual({ user_version: 5 });
    expect(await amounts(db, "SELECT amount AS v FROM transactions")).toEqual([12345]);
  });

  it("upgrade a version 11 file, turning plain single splits inline and keeping every amount", async () => {
    const db = await dbAtVersion(open, 11);
    await db.exec(
      [
        "INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking'), (2, 'Savings', 'savings');",
        "INSERT INTO categories (id, name) VALUES (1, 'Food');",
        "INSERT INTO transactions (id, account_id, date, amount) VALUES (1, 1, '2024-01-01', -500), (2, 1, '2024-01-02', -700), (3, 1, '2024-01-03', -900), (4, 1, '2024-01-04', 300), (5, 2, '2024-01-04', -300);",
        "INSERT INTO splits (id, txn_id, category_id, memo, amount, transfer_account_id, link_split_id) VALUES (1, 1, 1, NULL, -500, NULL, NULL), (2, 2, 1, 'lunch', -700, NULL, NULL), (3, 3, 1, NULL, -400, NULL, NULL), (4, 3, NULL, NULL, -500, NULL, NULL), (5, 4, NULL, NULL, 300, 2, 6), (6, 5, NULL, NULL, -300, 1, 5);",
      ].join("\n"),
    );
    await openDb(db.driver);
    expect(await db.query("SELECT id, inl, category_id, amount FROM transactions ORDER BY id")).toEqual([
      { id: 1, inl: 1, category_id: 1, amount: -500 },
      { id: 2, inl: 0, category_id: null, amount: -700 },
      { id: 3, inl: 0, category_id: null, amount: -900 },
      { id: 4, inl: 0, category_id: null, amount: 300 },
      { id: 5, inl: 0, category_id: null, amount: -300 },
    ]);
    expect(await amounts(db, "SELECT id AS v FROM all_splits ORDER BY txn_id, id")).toEqual([-1, 2, 3, 4, 5, 6]);
    expect(await amounts(db, "SELECT balance_cached AS v FROM accounts ORDER BY id")).toEqual([-1800, -300]);
  });

  it("upgrade a version 15 file, each account receiving its bank account and each download's entry keeping its figures", async () => {
    const db = await dbAtVersion(open, 15);
    await db.exec(
      [
        "INSERT INTO accounts (id, name, type, external_id) VALUES (1, 'Zed', 'checking', 'sfin:c1:a'), (2, 'Alpha', 'checking', 'sfin:c1:a'), (3, 'Card', 'credit', '4111'), (4, 'Cash', 'cash', NULL), (5, 'Old', 'cash', '');",
        "INSERT INTO transactions (id, account_id, date, amount, fitid) VALUES (1, 1, '2024-01-01', -1234, 'sfin:t1'), (2, 3, '2024-01-02', -500, 'F2'), (3, 4, '2024-01-03', 700, NULL);",
      ].join("\n"),
    );
    await openDb(db.driver);
    expect(await db.query("SELECT external_id, account_id FROM account_external_ids ORDER BY external_id")).toEqual([
      { external_id: "4111", account_id: 3 },
      { external_id: "sfin:c1:a", account_id: 2 },
    ]);
    expect(await db.query("SELECT id, bank_date, bank_amount FROM transactions ORDER BY id")).toEqual([
      { id: 1, bank_date: "2024-01-01", bank_amount: -1234 },
      { id: 2, bank_date: null, bank_amount: null },
      { id: 3, bank_date: null, bank_amount: null },
    ]);
  });

  it("leave a file written by a later release alone", async () => {
    const later = await dbAtVersion(open, 0);
    await later.exec("PRAGMA user_version = 17");
    await openDb(later.driver);
    expect(await later.get("SELECT COUNT(*) AS n FROM sqlite_master")).toEqual({ n: 0 });
  });
});
