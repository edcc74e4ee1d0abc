import initSqlJs from "sql.js";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { commandDriver } from "../core/commandDriver";
import { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { startHostPipe } from "../core/hostPipe";
import { NameIdCache } from "../core/nameIdCache";
import { openDb } from "../core/openDb";
import { pushTransaction } from "../core/pushTransaction";
import { driverFactories, hostRulesDriver } from "../platform/testSupport";
import { installUndo } from "../core/undoLog";
import { pushInvestmentTxn } from "../investments/investmentTxns";
import { ensureSecurity, type SecurityRow } from "../investments/securities";
import { ImportRowBuffer, ImportRowWriter, importUndoSql } from "./importRows";

const tool = process.env.BRAMLOFT_HOST_PIPE;

describe("ImportRowWriter.push", () => {
  const buffer = () => new ImportRowBuffer(null as unknown as Db, "batch");

  it("files the writers' statements by table, however they are spaced", () => {
    const b = buffer();
    const writer = new ImportRowWriter(b);
    writer.push("INSERT  INTO payees\n   (id, name)  VALUES (?, ?)", [1, "Shop"]);
    writer.push("INSERT INTO tags (id, name) VALUES (?, ?)", [2, "Trip"]);
    writer.push("INSERT INTO txn_tags (txn_id, tag_id) VALUES (?, ?)", [3, 2]);
    writer.push("INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", [
      3, 1, "2024-01-05", "7", 1, "m", -500, "c", "F", null, "0009ecb4", null,
    ]);
    writer.push("INSERT INTO transactions (id, account_id, date, payee_id, memo, amount, status, import_batch) VALUES (?,?,?,?,?,?,?,?)", [
      4, 2, "2024-01-05", 1, null, 500, "", "other",
    ]);
    writer.push("INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)", [
      5, 3, null, 2, 6, "m", -500,
    ]);
    writer.push("INSERT INTO splits (id, txn_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?)", [6, 4, 1, 5, "m", 500]);
    writer.push("INSERT INTO lot_picks (sell_id, lot_id, qty) VALUES (?,?,?)", [9, 8, 1.5]);
    expect(b.payload()).toEqual({
      payees: [{ id: 1, name: "Shop" }],
      tags: [{ id: 2, name: "Trip" }],
      transactions: [
        { id: 3, account_id: 1, date: "2024-01-05", num: "7", payee_id: 1, memo: "m", amount: -500, status: "c", fitid: "F", inv_id: null, import_fp: "0009ecb4", import_batch: "batch" },
        { id: 4, account_id: 2, date: "2024-01-05", num: null, payee_id: 1, memo: null, amount: 500, status: "", fitid: null, inv_id: null, import_fp: null, import_batch: "other" },
      ],
      splits: [
        { id: 5, txn_id: 3, category_id: null, transfer_account_id: 2, link_split_id: 6, memo: "m", amount: -500 },
        { id: 6, txn_id: 4, category_id: null, transfer_account_id: 1, link_split_id: 5, memo: "m", amount: 500 },
      ],
      txn_tags: [{ txn_id: 3, tag_id: 2 }],
      inv_txns: [],
    });
    expect(b.extras).toEqual([{ sql: "INSERT INTO lot_picks (sell_id, lot_id, qty) VALUES (?,?,?)", params: [9, 8, 1.5] }]);
    expect(writer.size()).toBe(8);
  });
});

describe("ImportRowBuffer.flush", () => {
  /** The host-rules driver with an import_rows that only counts what it is sent. */
  async function countingHost() {
    const driver = hostRulesDriver(new (await initSqlJs()).Database());
    const sent: number[] = [];
    const withRows: DbDriver & { commands: string[] } = Object.assign(driver, {
      importRows: async (payload: unknown) => {
        driver.commands.push("import_rows");
        sent.push(Object.values(payload as Record<string, unknown[]>).reduce((n, l) => n + l.length, 0));
        return 0;
      },
    });
    return { buffer: new ImportRowBuffer(new Db(withRows), "b"), commands: driver.commands, sent };
  }

  it("sends nothing when empty, only the extras as one batch, and rows before extras in one call", async () => {
    const { buffer, commands, sent } = await countingHost();
    await buffer.flush();
    expect(commands).toEqual([]);
    buffer.pushExtra("SELECT 1", []);
    await buffer.flush();
    expect(commands).toEqual(["db_batch"]);
    buffer.payees.push({ id: 1, name: "x" });
    buffer.pushExtra("SELECT 2", []);
    await buffer.flush();
    expect([commands, sent, buffer.size()]).toEqual([["db_batch", "import_rows", "db_batch"], [1], 0]);
  });
});

describe.each(driverFactories)("an import's rows on the $name road", ({ open }) => {
  it("are written with their own ids: transfers, tags, an investment entry with its lot pick and cash side", async () => {
    const db = await openDb(await open());
    await createAccount(db, { name: "Checking", type: "checking" });
    const broker = await createAccount(db, { name: "Broker", type: "investment" });
    const security = (await db.get<SecurityRow>("SELECT * FROM securities WHERE id = ?", [await ensureSecurity(db, { name: "Acme", symbol: "ACME" })]))!;
    await db.tx(async (t) => {
      const buffer = new ImportRowBuffer(t, "batch-1");
      const writer = new ImportRowWriter(buffer);
      const payees = new NameIdCache(writer, "payees");
      const tags = new NameIdCache(writer, "tags");
      await pushTransaction(
        writer,
        { accountId: 1, date: "2024-01-05", fitid: "F1", importFp: "0009ecb4", importBatch: "batch-1", splits: [{ transferAccountId: broker, amount: -10000 }] },
        await payees.get("Move"),
        await tags.all(["Trip", "trip", "Work"]),
      );
      const buy = await pushInvestmentTxn(writer, { accountId: broker, date: "2024-01-06", action: "buy", securityId: security.id, qty: 10, amount: 5000, importBatch: "batch-1" }, security, null, await payees.get("Acme"));
      await pushInvestmentTxn(writer, { accountId: broker, date: "2024-01-07", action: "sell", securityId: security.id, qty: 4, amount: 2400, importBatch: "batch-1", lots: [{ lotId: buy, qty: 4 }] }, security, null, await payees.get("Acme"));
      await writer.flush();
    });
    expect(await db.query("SELECT id, account_id, amount, fitid, import_batch, inv_id FROM transactions ORDER BY id")).toEqual([
      { id: 1, account_id: 1, amount: -10000, fitid: "F1", import_batch: "batch-1", inv_id: null },
      { id: 2, account_id: broker, amount: 10000, fitid: null, import_batch: "batch-1", inv_id: null },
      { id: 3, account_id: broker, amount: -5000, fitid: null, import_batch: "batch-1", inv_id: 1 },
      { id: 4, account_id: broker, amount: 2400, fitid: null, import_batch: "batch-1", inv_id: 2 },
    ]);
    expect(await db.query("SELECT t.name FROM txn_tags l JOIN tags t ON t.id = l.tag_id ORDER BY t.name")).toEqual([{ name: "Trip" }, { name: "Work" }]);
    expect(await db.query("SELECT sell_id, lot_id, qty FROM lot_picks")).toEqual([{ sell_id: 2, lot_id: 1, qty: 4 }]);
    expect(await db.query("SELECT name, balance_cached AS b FROM accounts ORDER BY id")).toEqual([
      { name: "Checking", b: -10000 },
      { name: "Broker", b: 7400 },
    ]);
  });
});

describe.each(driverFactories)("texts cut inside a character on the $name road", ({ open }) => {
  it("are written with U+FFFD for the lone half, and the rest of the import with them", async () => {
    const db = await openDb(await open());
    await createAccount(db, { name: "Checking", type: "checking" });
    await db.tx(async (t) => {
      const writer = new ImportRowWriter(new ImportRowBuffer(t, "b"));
      const payees = new NameIdCache(writer, "payees");
      await pushTransaction(writer, { accountId: 1, date: "2025-04-06", memo: "\uDE00 memo", splits: [{ amount: -999 }] }, await payees.get("Stream\uD83D"));
      await pushTransaction(writer, { accountId: 1, date: "2025-04-07", splits: [{ amount: -100 }] }, await payees.get("Caf\u00e9 \u{1F600}"));
      await writer.flush();
    });
    expect(await db.query("SELECT p.name, t.memo FROM transactions t JOIN payees p ON p.id = t.payee_id ORDER BY t.id")).toEqual([
      { name: "Stream\uFFFD", memo: "\uFFFD memo" },
      { name: "Caf\u00e9 \u{1F600}", memo: null },
    ]);
  });
});

describe.each(driverFactories)("rows handed over by send on the $name road", ({ open }) => {
  it("reach the file before any later statement; a failure shows at the next flush and rolls the change back", async () => {
    const db = await openDb(await open());
    const change = db.tx(async (t) => {
      const buffer = new ImportRowBuffer(t, "b");
      buffer.payees.push({ id: 1, name: "Shop" });
      buffer.send();
      expect(buffer.size()).toBe(0);
      expect(await t.query("SELECT name FROM payees")).toEqual([{ name: "Shop" }]);
      buffer.payees.push({ id: 2, name: "SHOP" });
      buffer.send();
      await buffer.flush();
    });
    await expect(change).rejects.toThrow("UNIQUE constraint failed: payees.name");
    expect(await db.query("SELECT name FROM payees")).toEqual([]);
  });
});

describe("importUndoSql", () => {
  it("doubles quotes of the batch id everywhere and bounds the ids at a whole number of at least 0", () => {
    const text = importUndoSql("it's", -3);
    expect(text.split("it''s")).toHaveLength(7);
    expect(text).toContain("id > 0 AND");
    expect(importUndoSql("b", 7.9)).toBe(
      [
        "DELETE FROM balance_snapshots",
        "DELETE FROM txn_tags WHERE txn_id IN (SELECT id FROM transactions WHERE id > 7 AND import_batch='b')",
        "DELETE FROM splits WHERE txn_id IN (SELECT id FROM transactions WHERE id > 7 AND import_batch='b')",
        "DELETE FROM transactions WHERE id > 7 AND import_batch='b'",
        "DELETE FROM lot_picks WHERE sell_id IN (SELECT id FROM inv_txns WHERE import_batch='b') OR lot_id IN (SELECT id FROM inv_txns WHERE import_batch='b')",
        "DELETE FROM inv_txns WHERE import_batch='b'",
        "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = accounts.id), 0)",
      ].join(";"),
    );
  });

  it.skipIf(!tool)("is the text the host's own QIF import writes, before its removal of created names", async () => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-undo-text-"));
    const pipe = startHostPipe(tool!, join(folder, "data.sqlite3"));
    try {
      const db = await openDb(commandDriver(pipe.call));
      await installUndo(db);
      await db.tx((t) => t.exec("INSERT INTO accounts (name, type) VALUES ('Checking', 'checking'); INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-01-01', 5)"));
      writeFileSync(join(folder, "a.qif"), "!Type:Bank\nD1/5/24\nT-1\nPShop\n^\n");
      await pipe.handOut(join(folder, "a.qif"));
      const result = await pipe.call<{ commit: { batch: string } }>("import_qif_file", { path: join(folder, "a.qif") });
      const logged = (await db.get<{ sql: string }>("SELECT sql FROM undolog WHERE sql LIKE 'DELETE FROM balance_snapshots%'"))!.sql;
      expect(logged.startsWith(`${importUndoSql(result.commit.batch, 1)};DELETE FROM tags WHERE id > `)).toBe(true);
    } finally {
      await pipe.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
