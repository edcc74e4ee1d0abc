import { describe, expect, it } from "vitest";
import initSqlJs from "sql.js";
import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { hostPipeSession } from "./hostPipeDriver";
import { checkIntegrity } from "./integrity";
import { deleteMeta, setMeta } from "./meta";
import { openDb } from "./openDb";
import { StatementBatch } from "./statementBatch";
import { type DriverFactory, driverFactories, fileContent, hostRulesDriver, roundCountingDriver } from "../platform/testSupport";
import { redoLast, undoLast } from "./undo";
import { installUndo, loggedReadLimit, redoLabel, undoLabel } from "./undoLog";

type Change = [label: string, fn: (t: Db) => Promise<unknown>];

const changes: Change[] = [
  ["New accounts", (t) => t.exec("INSERT INTO accounts (name, type, currency) VALUES ('Savings', 'savings', 'EUR'), ('Cash', 'cash', 'USD')")],
  ["Payee and categories", (t) => t.exec("INSERT INTO payees (name) VALUES ('Cafe'); INSERT INTO categories (id, name) VALUES (10, 'Food'); INSERT INTO categories (name, parent_id) VALUES ('Lunch', 10)")],
  [
    "New transaction",
    async (t) => {
      const bulk = new StatementBatch(t);
      const txn = await bulk.id("transactions");
      bulk.push("INSERT INTO transactions (id, account_id, date, payee_id, amount) VALUES (?, 1, '2024-03-01', 1, -1250)", [txn]);
      bulk.push("INSERT INTO splits (txn_id, category_id, amount) VALUES (?, 10, -1000), (?, NULL, -250)", [txn, txn]);
      bulk.push("INSERT INTO tags (id, name) VALUES (1, 'trip')", []);
      bulk.push("INSERT INTO txn_tags (txn_id, tag_id) VALUES (?, 1)", [txn]);
      await bulk.flush();
    },
  ],
  [
    "Transfer",
    (t) =>
      t.exec(
        "INSERT INTO transactions (id, account_id, date, amount) VALUES (20, 1, '2024-03-02', -5000), (21, 3, '2024-03-02', 5000); INSERT INTO splits (id, txn_id, transfer_account_id, link_split_id, amount) VALUES (200, 20, 3, 201, -5000), (201, 21, 1, 200, 5000)",
      ),
  ],
  ["Edit amount", (t) => t.exec("UPDATE transactions SET amount = -1300 WHERE id = 1; UPDATE splits SET amount = -300 WHERE txn_id = 1 AND category_id IS NULL")],
  ["Base currency", (t) => setMeta(t, "base_currency", "EUR")],
  ["Reconciled", (t) => setMeta(t, "reconciled:1", "2024-03-31")],
  ["Exchange rate", (t) => t.exec("INSERT OR REPLACE INTO fx_rates VALUES ('EUR', '2024-01-01', 1.25); INSERT OR REPLACE INTO fx_rates VALUES ('EUR', '2024-01-01', 1.0833333333333333)")],
  ["Rename", (t) => t.run("UPDATE payees SET name = ? WHERE id = 1", ["Joe's; Cafe\nDowntown"])],
  ["Delete transaction", (t) => t.run("DELETE FROM transactions WHERE id = 1")],
  ["Forget setting", (t) => deleteMeta(t, "last_sync")],
  ["Delete account", (t) => t.exec("DELETE FROM splits WHERE id IN (200, 201); DELETE FROM accounts WHERE id = 3")],
];

async function openWithHistory(open: () => Promise<DbDriver>): Promise<Db> {
  const db = await openDb(await open());
  await db.exec("INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking')");
  await setMeta(db, "base_currency", "USD");
  await setMeta(db, "last_sync", "2024-02-01T10:00:00Z");
  await installUndo(db);
  return db;
}

async function balancesConsistent(db: Db): Promise<boolean> {
  return (await checkIntegrity(db)).every((f) => f.code !== "balance_cached");
}

describe.each(driverFactories)("undo and redo on the $name road", ({ open }) => {
  it("undo every change back to the start, then redo them all back to the end", async () => {
    const db = await openWithHistory(open);
    const start = await fileContent(db);
    for (const [label, fn] of changes) await db.tx(fn, label);
    const end = await fileContent(db);

    for (const [label] of [...changes].reverse()) {
      expect(await undoLabel(db)).toBe(label);
      expect(await undoLast(db)).toBe(label);
      expect(await balancesConsistent(db)).toBe(true);
    }
    expect(await undoLast(db)).toBeNull();
    expect(await fileContent(db)).toEqual(start);

    for (const [label] of changes) {
      expect(await redoLabel(db)).toBe(label);
      expect(await redoLast(db)).toBe(label);
      expect(await balancesConsistent(db)).toBe(true);
    }
    expect(await redoLast(db)).toBeNull();
    expect(await fileContent(db)).toEqual(end);
    expect(await undoLast(db)).toBe("Delete account");
  });

  it("refuse redo after a new change, but keep it after a change that logged nothing", async () => {
    const db = await openWithHistory(open);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('A')"), "Add A");
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('B')"), "Add B");
    await undoLast(db);
    await db.tx((t) => t.run("UPDATE payees SET name = 'none' WHERE id = 99"), "Nothing");
    expect(await undoLabel(db)).toBe("Add A");
    expect(await redoLabel(db)).toBe("Add B");
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('C')"), "Add C");
    expect(await redoLabel(db)).toBeNull();
    expect(await redoLast(db)).toBeNull();
    expect(await db.query("SELECT name FROM payees ORDER BY id")).toEqual([{ name: "A" }, { name: "C" }]);
  });

  it("keep the newest 101 changes", async () => {
    const db = await openWithHistory(open);
    for (let i = 1; i <= 102; i++) await db.tx((t) => t.run("INSERT INTO payees (name) VALUES (?)", [`p${i}`]), `Add ${i}`);
    let undone = 0;
    while ((await undoLast(db)) !== null) undone++;
    expect(undone).toBe(101);
    expect(await db.query("SELECT name FROM payees")).toEqual([{ name: "p1" }]);
  });

  it("undo an import in one step that cannot be redone", async () => {
    const db = await openWithHistory(open);
    const start = await fileContent(db);
    await db.tx(async (t) => {
      await t.run("INSERT INTO categories (name) VALUES ('Income:Dividends')");
      await t.run("UPDATE undo_state SET active = 0");
      await t.run("INSERT INTO transactions (account_id, date, amount, import_batch) VALUES (1, '2024-01-05', 700, 'b1'), (1, '2024-01-06', -200, 'b1')");
      await t.run("INSERT INTO balance_snapshots (account_id, asof, balance) VALUES (1, '2024-01-31', 500)");
      await t.run("INSERT INTO undolog(sql) VALUES (?)", [
        "DELETE FROM balance_snapshots; DELETE FROM transactions WHERE import_batch = 'b1'",
      ]);
      await t.run("UPDATE undo_state SET active = 1");
      await setMeta(t, "last_sync", "2024-03-01T08:00:00Z");
    }, "Import");
    expect(await undoLast(db)).toBe("Import");
    expect(await fileContent(db)).toEqual(start);
    expect(await redoLabel(db)).toBeNull();
    expect(await redoLast(db)).toBeNull();
    expect(await db.get("SELECT active FROM undo_state")).toEqual({ active: 1 });
  });

  it("never log, restore or remove secret keys", async () => {
    const db = await openWithHistory(open);
    await db.tx(async (t) => {
      await setMeta(t, "secret:token", "s3");
      await setMeta(t, "base_currency", "GBP");
    }, "Settings");
    await undoLast(db);
    expect(await db.query("SELECT key, value FROM meta ORDER BY key")).toEqual([
      { key: "base_currency", value: "USD" },
      { key: "last_sync", value: "2024-02-01T10:00:00Z" },
      { key: "secret:token", value: "s3" },
    ]);
  });

  it("record a change, its undo and its redo as changes of everything when they log too much to read back", async () => {
    const db = await openWithHistory(open);
    const names = Array.from({ length: loggedReadLimit + 1 }, (_, i) => ({ sql: "INSERT INTO payees (name) VALUES (?)", params: [`p${i}`] }));
    for (const step of [() => db.tx((t) => t.batch(names), "Payees"), () => undoLast(db), () => redoLast(db)]) {
      const version = db.changes.version;
      await step();
      expect(db.changes.since(version)).toBe("all");
    }
  });

  it("keep the history when the page installs undo again on the same connection", async () => {
    const db = await openWithHistory(open);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('kept')"), "Add");
    await installUndo(db);
    expect(await undoLast(db)).toBe("Add");
  });
});

describe("replay on the host road", () => {
  async function commandsToUndo(rows: number): Promise<string[]> {
    const driver = hostRulesDriver(new (await initSqlJs()).Database());
    const db = await openDb(driver);
    await installUndo(db);
    await db.tx(async (t) => {
      const names = Array.from({ length: rows }, (_, i) => ({ sql: "INSERT INTO payees (name) VALUES (?)", params: [`p${i}`] }));
      await t.batch(names);
      await setMeta(t, "base_currency", "JPY");
    }, "Bulk");
    driver.commands.length = 0;
    await undoLast(db);
    return driver.commands;
  }

  it("saves, undoes and redoes a change in few rounds to the host", async () => {
    const driver = roundCountingDriver(hostRulesDriver(new (await initSqlJs()).Database()));
    const db = await openDb(driver);
    await installUndo(db);
    const rounds = async (step: () => Promise<unknown>) => {
      const before = driver.rounds;
      await step();
      return driver.rounds - before;
    };
    const save = await rounds(() => db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('Cafe')"), "Add payee"));
    const undo = await rounds(() => undoLast(db));
    const redo = await rounds(() => redoLast(db));
    // The save: BEGIN with its marker, the change, the log's read with the commit. Undo and redo:
    // BEGIN, the group with its marker, the replay with its reads, the amounts after it, the log's
    // bookkeeping, the commit (and the cached balances, for a change that moves amounts).
    expect({ save, undo, redo }).toEqual({ save: 3, undo: 6, redo: 6 });
    expect(await db.query("SELECT name FROM payees")).toEqual([{ name: "Cafe" }]);
  });

  it("sends a group's plain statements as one batch however large it is, and meta through meta commands", async () => {
    const small = await commandsToUndo(3);
    expect(await commandsToUndo(400)).toEqual(small);
    expect(small.filter((c) => c === "db_batch")).toHaveLength(2);
    expect(small).toContain("meta_del");
  });
});

// The host here reads calls of up to 2 MiB; the change below logs over 3 MiB of statements, which
// the program's host meets, with its limit of 64 MiB, at about a million rows.
const hostPipe = process.env.BRAMLOFT_HOST_PIPE;
const callLimitBytes = 2 << 20;
const largeChangeRoads: DriverFactory[] = [
  ...driverFactories.filter((road) => road.name !== "host pipe"),
  ...(hostPipe ? [{ name: "host pipe", open: async () => hostPipeSession(hostPipe, { callLimitBytes }).driver }] : []),
];

describe.each(largeChangeRoads)("a change whose undo is larger than one call to the host, on the $name road", ({ open }) => {
  const memo = (i: number) => `${i}: ${"memo's ".repeat(15_000)}`;

  async function largeChange() {
    const db = await openWithHistory(open);
    await db.tx(async (t) => {
      for (let id = 1; id <= 16; id++) {
        await t.run("INSERT INTO transactions (id, account_id, date, amount, memo) VALUES (?, 1, '2024-03-01', ?, ?)", [id, -100 * id, memo(id)]);
        await t.run("INSERT INTO splits (txn_id, amount, memo) VALUES (?, ?, ?)", [id, -100 * id, memo(id)]);
      }
    }, "Books");
    const start = await fileContent(db);
    await db.tx((t) => t.exec("DELETE FROM transactions"), "Clear");
    return { db, start, end: await fileContent(db) };
  }

  const history = (db: Db) => Promise.all(["undolog", "redolog"].map((log) => db.query(`SELECT * FROM ${log} ORDER BY seq`)));

  it("is undone, redone and undone again", async () => {
    const { db, start, end } = await largeChange();
    expect(await undoLast(db)).toBe("Clear");
    expect(await fileContent(db)).toEqual(start);
    expect([await undoLabel(db), await redoLabel(db)]).toEqual(["Books", "Clear"]);
    expect(await redoLast(db)).toBe("Clear");
    expect(await fileContent(db)).toEqual(end);
    expect(await undoLast(db)).toBe("Clear");
    expect(await fileContent(db)).toEqual(start);
  });

  it.each(["undo", "redo"] as const)("leaves the books and the history as they were when its %s fails in the last part", async (step) => {
    const { db } = await largeChange();
    if (step === "redo") await undoLast(db);
    // A group's oldest statement is replayed last: it now clashes with a row the file holds.
    const log = step === "undo" ? "undolog" : "redolog";
    await db.run(`UPDATE ${log} SET sql = ? WHERE seq = (SELECT MIN(seq) FROM ${log} WHERE seq > (SELECT MAX(seq) FROM ${log} WHERE sql IS NULL))`, [
      "INSERT INTO accounts(rowid,id,name,type) VALUES(1,1,'Clash','checking')",
    ]);
    const before = { books: await fileContent(db), history: await history(db) };
    await expect(step === "undo" ? undoLast(db) : redoLast(db)).rejects.toThrow(/UNIQUE/);
    expect({ books: await fileContent(db), history: await history(db) }).toEqual(before);
  });
});
