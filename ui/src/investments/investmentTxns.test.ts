import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { Db } from "../core/db";
import { checkIntegrity } from "../core/integrity";
import { StatementBatch } from "../core/statementBatch";
import { driverFactories } from "../platform/testSupport";
import { deleteTransaction } from "../core/transactions";
import { redoLast, undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import { investBooks, writeEntries } from "./investTestBooks";
import type { InvAction, InvTxnInput } from "./invTxns";
import { deleteInvestmentTxn, listInvestmentTxns, pushInvestmentTxn, saveInvestmentTxn } from "./investmentTxns";
import { loadLotInputs } from "./lots";
import { openLots } from "./holdings";
import type { SecurityRow } from "./securities";

interface CashSplit {
  amount: number;
  memo: string;
  category: string | null;
}

/** The cash side of an entry: [status, payee, memo, splits], or null when there is none. */
async function cashSide(db: Db, invId: number) {
  const txns = await db.query<{ id: number; status: string; payee: string; memo: string | null; amount: number }>(
    "SELECT t.id, t.status, p.name AS payee, t.memo, t.amount FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.inv_id = ?",
    [invId],
  );
  if (txns.length === 0) return null;
  expect(txns).toHaveLength(1);
  const splits = await db.query<CashSplit>(
    "SELECT s.amount, s.memo, c.name AS category FROM all_splits s LEFT JOIN categories c ON c.id = s.category_id WHERE s.txn_id = ? ORDER BY s.id",
    [txns[0].id],
  );
  return { status: txns[0].status, payee: txns[0].payee, memo: txns[0].memo, amount: txns[0].amount, splits };
}

const noOrphans = async (db: Db) => {
  const orphanCash = await db.query("SELECT id FROM transactions WHERE inv_id IS NOT NULL AND inv_id NOT IN (SELECT id FROM inv_txns)");
  const missingCash = await db.query(
    "SELECT id FROM inv_txns WHERE action NOT IN ('split','shrsin','shrsout') AND (SELECT COUNT(*) FROM transactions WHERE inv_id = inv_txns.id) <> 1",
  );
  const strayCash = await db.query(
    "SELECT id FROM inv_txns WHERE action IN ('split','shrsin','shrsout') AND EXISTS (SELECT 1 FROM transactions WHERE inv_id = inv_txns.id)",
  );
  const orphanPicks = await db.query(
    "SELECT sell_id FROM lot_picks WHERE sell_id NOT IN (SELECT id FROM inv_txns) OR lot_id NOT IN (SELECT id FROM inv_txns)",
  );
  expect({ orphanCash, missingCash, strayCash, orphanPicks }).toEqual({ orphanCash: [], missingCash: [], strayCash: [], orphanPicks: [] });
  expect(await checkIntegrity(db)).toEqual([]);
};

describe.each(driverFactories)("investment entries on the $name road", ({ open }) => {
  it.each<[string, Partial<InvTxnInput> & { action: InvAction }, object, object | null]>([
    [
      "a buy without an amount: shares × price plus the commission",
      { action: "buy", qty: 10, price: 12.5, fee: 495 },
      { amount: 12995, price: 12.5 },
      { amount: -12995, splits: [{ amount: -12995, memo: "Buy 10 VTI", category: null }] },
    ],
    [
      "a sell with an amount and no price: the price is derived",
      { action: "sell", qty: 10, amount: 2000 },
      { amount: 2000, price: 2 },
      { amount: 2000, splits: [{ amount: 2000, memo: "Sell 10 VTI", category: null }] },
    ],
    [
      "a dividend in the default income category",
      { action: "div", amount: 5000 },
      { amount: 5000, price: 0 },
      { amount: 5000, splits: [{ amount: 5000, memo: "Dividend VTI", category: "Dividends" }] },
    ],
    [
      "a reinvestment counts income and spends it on shares",
      { action: "reinv", qty: 2, amount: 5000 },
      { amount: 5000, price: 25 },
      {
        amount: 0,
        splits: [
          { amount: 5000, memo: "Reinvest 2 VTI", category: "Dividends" },
          { amount: -5000, memo: "Reinvest 2 VTI", category: null },
        ],
      },
    ],
    [
      "a return of capital",
      { action: "retcap", amount: 700 },
      { amount: 700 },
      { amount: 700, splits: [{ amount: 700, memo: "Return of capital VTI", category: null }] },
    ],
    ["a split moves no cash", { action: "split", qty: 2 }, { amount: 0 }, null],
    ["shares in move no cash", { action: "shrsin", qty: 3, amount: 900 }, { amount: 900 }, null],
    ["shares out move no cash", { action: "shrsout", qty: 1.5 }, { amount: 0 }, null],
  ])("%s", async (_, inv, stored, cash) => {
    const books = await investBooks(open);
    const id = await saveInvestmentTxn(books.db, { accountId: books.account, date: "2024-02-01", securityId: books.security, ...inv });
    const [row] = await listInvestmentTxns(books.db, books.account);
    expect(row).toMatchObject({ id, action: inv.action, symbol: "VTI", security: "Total Market", ...stored });
    const side = await cashSide(books.db, id);
    expect(side).toEqual(cash && { status: "c", payee: "Total Market", memo: null, ...cash });
    const income = await books.db.get<{ is_income: number }>("SELECT is_income FROM categories WHERE name = 'Dividends'");
    if (income) expect(income.is_income).toBe(1);
    await noOrphans(books.db);
  });

  it("rewrites an entry with a new cash side and new picks, and refuses one that no longer exists", async () => {
    const books = await investBooks(open);
    const [a, b, sale] = await writeEntries(books, [
      ["2024-01-02", "buy", 10, 1000],
      ["2024-01-03", "buy", 10, 2000],
      ["2024-02-01", "sell", 5, 900, { 1: 5 }],
    ]);
    const firstCash = (await cashSide(books.db, sale))!;
    await saveInvestmentTxn(books.db, { id: sale, accountId: books.account, date: "2024-02-02", action: "sell", securityId: books.security, qty: 4, amount: 800, lots: [{ lotId: a, qty: 4 }] });
    expect(await cashSide(books.db, sale)).toMatchObject({ amount: 800, splits: [{ amount: 800, memo: "Sell 4 VTI" }] });
    expect(firstCash.amount).toBe(900);
    expect(await books.db.query("SELECT sell_id, lot_id, qty FROM lot_picks")).toEqual([{ sell_id: sale, lot_id: a, qty: 4 }]);
    expect((await openLots(books.db, books.account, books.security)).map((l) => [l.id, l.qty])).toEqual([
      [a, 6],
      [b, 10],
    ]);

    await deleteInvestmentTxn(books.db, sale);
    const gone = saveInvestmentTxn(books.db, { id: sale, accountId: books.account, date: "2024-02-02", action: "sell", securityId: books.security, qty: 4, amount: 800 });
    await expect(gone).rejects.toThrow("This entry no longer exists");
    await noOrphans(books.db);
  });

  it("deleting a picked lot sends the sale back to first in, first out; the register's delete takes the entry too", async () => {
    const books = await investBooks(open);
    const [a, b, sale] = await writeEntries(books, [
      ["2024-01-02", "buy", 10, 1000],
      ["2024-01-03", "buy", 10, 2000],
      ["2024-02-01", "sell", 5, 900, { 1: 5 }],
    ]);
    expect((await listInvestmentTxns(books.db, books.account, { limit: 2 })).map((r) => r.id)).toEqual([sale, b]);
    await deleteInvestmentTxn(books.db, b);
    expect(await books.db.query("SELECT * FROM lot_picks")).toEqual([]);
    expect((await openLots(books.db, books.account, books.security)).map((l) => [l.id, l.qty])).toEqual([[a, 5]]);
    const cash = await books.db.get<{ id: number }>("SELECT id FROM transactions WHERE inv_id = ?", [sale]);
    await deleteTransaction(books.db, cash!.id);
    expect((await listInvestmentTxns(books.db, books.account)).map((r) => r.id)).toEqual([a]);
    await noOrphans(books.db);
  });

  it("queues an entry with its picks and its cash side, which carries the import batch", async () => {
    const books = await investBooks(open);
    const [lot] = await writeEntries(books, [["2024-01-02", "buy", 10, 1000]]);
    const security = (await books.db.get<SecurityRow>("SELECT * FROM securities WHERE id = ?", [books.security]))!;
    const ids = await books.db.tx(async (t) => {
      const bulk = new StatementBatch(t);
      const payee = (await t.get<{ id: number }>("SELECT id FROM payees WHERE name = 'Total Market'"))!.id;
      const base = { accountId: books.account, date: "2024-03-01", securityId: security.id, importBatch: "b1", importFp: "0000abcd" };
      const sale = await pushInvestmentTxn(bulk, { ...base, action: "sell", qty: 4, amount: 600, fee: 10, lots: [{ lotId: lot, qty: 4 }, { lotId: lot, qty: 0 }] }, security, null, payee);
      const split = await pushInvestmentTxn(bulk, { ...base, action: "split", qty: 2, importFp: null }, security, null, payee);
      expect(await t.query("SELECT id FROM inv_txns WHERE id IN (?, ?)", [sale, split])).toEqual([]);
      await bulk.flush();
      return [sale, split];
    });
    const rows = await books.db.query("SELECT id, action, qty, price, amount, fee, import_fp, import_batch FROM inv_txns WHERE id IN (?, ?) ORDER BY id", ids);
    expect(rows).toEqual([
      { id: ids[0], action: "sell", qty: 4, price: 1.5, amount: 600, fee: 10, import_fp: "0000abcd", import_batch: "b1" },
      { id: ids[1], action: "split", qty: 2, price: 0, amount: 0, fee: 0, import_fp: null, import_batch: "b1" },
    ]);
    expect(await books.db.query("SELECT sell_id, lot_id, qty FROM lot_picks")).toEqual([{ sell_id: ids[0], lot_id: lot, qty: 4 }]);
    expect(await books.db.query("SELECT status, amount, import_batch FROM transactions WHERE inv_id IN (?, ?)", ids)).toEqual([
      { status: "c", amount: 600, import_batch: "b1" },
    ]);
    expect(await cashSide(books.db, ids[0])).toMatchObject({ payee: "Total Market", splits: [{ amount: 600, memo: "Sell 4 VTI" }] });
    await noOrphans(books.db);
  });

  it("leaves no orphan after any run of saves, rewrites, deletes, undos and redos", async () => {
    const step = fc.record({
      kind: fc.constantFrom("save", "save", "rewrite", "delete", "undo", "undo", "redo"),
      action: fc.constantFrom<InvAction>("buy", "sell", "div", "reinv", "split", "shrsin", "shrsout", "retcap"),
      pick: fc.nat(),
      qty: fc.integer({ min: 1, max: 20 }),
    });
    const books = await investBooks(open);
    await installUndo(books.db);
    const db = books.db;
    for (const s of fc.sample(fc.array(step, { minLength: 40, maxLength: 40 }), { numRuns: 1, seed: 15 })[0]) {
      const ids = (await db.query<{ id: number }>("SELECT id FROM inv_txns ORDER BY id")).map((r) => r.id);
      const some = ids.length > 0 ? ids[s.pick % ids.length] : undefined;
      const entry: InvTxnInput = { accountId: books.account, date: `2024-0${1 + (s.pick % 9)}-10`, action: s.action, securityId: books.security, qty: s.qty, amount: s.qty * 100 };
      if (s.kind === "save") await db.tx((t) => saveInvestmentTxn(t, { ...entry, lots: some ? [{ lotId: some, qty: 1 }] : [] }));
      else if (s.kind === "rewrite" && some) await db.tx((t) => saveInvestmentTxn(t, { ...entry, id: some }));
      else if (s.kind === "delete" && some) await db.tx((t) => deleteInvestmentTxn(t, some));
      else if (s.kind === "undo") await undoLast(db);
      else if (s.kind === "redo") await redoLast(db);
      await noOrphans(db);
    }
    const { txns } = await loadLotInputs(db, books.account);
    expect(txns.length).toBeGreaterThan(0);
  });
});
