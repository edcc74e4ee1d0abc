import { describe, expect, it } from "vitest";
import type { Db } from "./db";
import { setFxRate } from "./fx";
import { checkIntegrity } from "./integrity";
import { driverFactories } from "../platform/testSupport";
import { fourAccountBooks } from "./testBooks";
import { deleteTransaction, saveTransaction, setTxnStatus, type TxnInput } from "./transactions";
import { ensureCategoryPath } from "./categories";

interface Txn {
  id: number;
  account_id: number;
  date: string;
  amount: number;
  payee: string | null;
  inl: number;
  category_id: number | null;
}

const txns = (db: Db) =>
  db.query<Txn>(
    "SELECT t.id, t.account_id, t.date, t.amount, p.name AS payee, t.inl, t.category_id FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id ORDER BY t.id",
  );
const splitsOf = (db: Db, txnId: number) =>
  db.query<{ id: number; transfer_account_id: number | null; link_split_id: number | null; amount: number; category_id: number | null }>(
    "SELECT id, transfer_account_id, link_split_id, amount, category_id FROM splits WHERE txn_id = ? ORDER BY id",
    [txnId],
  );
const balances = async (db: Db) =>
  Object.fromEntries(
    (await db.query<{ name: string; balance_cached: number }>("SELECT name, balance_cached FROM accounts ORDER BY id")).map((r) => [
      r.name,
      r.balance_cached,
    ]),
  );

/** The book-keeping rules the schema cannot enforce hold: links mutual, split sums, cached balances. */
async function expectSound(db: Db) {
  expect((await checkIntegrity(db)).map((f) => f.detail)).toEqual([]);
}

describe.each(driverFactories)("transactions on the $name road", ({ open }) => {
  it("creates a transfer pair with mutual links and both balances", async () => {
    const { db, checking, savings } = await fourAccountBooks(open);
    const id = await saveTransaction(db, {
      accountId: checking,
      date: "2024-03-01",
      payee: " Move ",
      memo: "to savings",
      splits: [{ transferAccountId: savings, amount: -5000 }],
    });
    const [first, second] = await txns(db);
    expect(first).toMatchObject({ id, account_id: checking, amount: -5000, payee: "Move" });
    expect(second).toMatchObject({ account_id: savings, amount: 5000, payee: "Move", date: "2024-03-01" });
    const [a] = await splitsOf(db, first.id);
    const [b] = await splitsOf(db, second.id);
    expect(a).toMatchObject({ transfer_account_id: savings, link_split_id: b.id, amount: -5000 });
    expect(b).toMatchObject({ transfer_account_id: checking, link_split_id: a.id, amount: 5000, category_id: null });
    expect(await balances(db)).toMatchObject({ Checking: -5000, Savings: 5000 });
    await expectSound(db);
  });

  it("follows an edit of either side with the other", async () => {
    const { db, checking, savings } = await fourAccountBooks(open);
    const base: TxnInput = { accountId: checking, date: "2024-03-01", payee: "Move", splits: [{ transferAccountId: savings, amount: -5000 }] };
    const id = await saveTransaction(db, base);
    await saveTransaction(db, { ...base, id, date: "2024-03-05", splits: [{ transferAccountId: savings, amount: -7000 }] });
    let [, other] = await txns(db);
    expect(other).toMatchObject({ account_id: savings, amount: 7000, date: "2024-03-05" });

    await saveTransaction(db, {
      id: other.id,
      accountId: savings,
      date: "2024-03-09",
      payee: "Sweep",
      splits: [{ transferAccountId: checking, amount: 6000 }],
    });
    const [first] = await txns(db);
    [, other] = await txns(db);
    expect(first).toMatchObject({ id, amount: -6000, date: "2024-03-09", payee: "Sweep" });
    expect(other).toMatchObject({ amount: 6000, payee: "Sweep" });
    expect(await balances(db)).toMatchObject({ Checking: -6000, Savings: 6000 });
    await expectSound(db);
  });

  it("moves the counterpart when the transfer's account changes", async () => {
    const { db, checking, savings, visa } = await fourAccountBooks(open);
    const id = await saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: savings, amount: -5000 }] });
    await saveTransaction(db, { id, accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: visa, amount: -5000 }] });
    const rows = await txns(db);
    expect(rows.map((r) => [r.account_id, r.amount])).toEqual([
      [checking, -5000],
      [visa, 5000],
    ]);
    expect(await balances(db)).toMatchObject({ Checking: -5000, Savings: 0, Visa: 5000 });
    await expectSound(db);
  });

  it("removes only the split of a counterpart that holds other splits, and recomputes its amount", async () => {
    const { db, checking, savings, visa } = await fourAccountBooks(open);
    const food = await ensureCategoryPath(db, "Food");
    const id = await saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: savings, amount: -5000 }] });
    const [, counterpart] = await txns(db);
    await saveTransaction(db, {
      id: counterpart.id,
      accountId: savings,
      date: "2024-03-01",
      splits: [
        { transferAccountId: checking, amount: 5000 },
        { categoryId: food, amount: -1200 },
      ],
    });
    await saveTransaction(db, { id, accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: visa, amount: -5000 }] });
    const kept = (await txns(db)).find((t) => t.id === counterpart.id);
    expect(kept?.amount).toBe(-1200);
    expect(await splitsOf(db, counterpart.id)).toEqual([expect.objectContaining({ category_id: food, amount: -1200 })]);
    expect(await balances(db)).toMatchObject({ Checking: -5000, Savings: -1200, Visa: 5000 });
    await expectSound(db);
  });

  it("deletes the other side with either side", async () => {
    const { db, checking, savings } = await fourAccountBooks(open);
    for (const side of [0, 1]) {
      await saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: savings, amount: -5000 }] });
      const pair = await txns(db);
      await deleteTransaction(db, pair[side].id);
      expect(await txns(db)).toEqual([]);
      expect(await db.query("SELECT * FROM splits")).toEqual([]);
    }
    expect(await balances(db)).toMatchObject({ Checking: 0, Savings: 0 });
  });

  it("refuses in words an edit of an entry deleted since it was read, saving nothing", async () => {
    const { db, checking, savings } = await fourAccountBooks(open);
    const food = await ensureCategoryPath(db, "Food");
    for (const splits of [[{ categoryId: food, amount: -700 }], [{ transferAccountId: savings, amount: -5000 }]]) {
      const id = await saveTransaction(db, { accountId: checking, date: "2024-03-01", splits });
      await deleteTransaction(db, id);
      const edit = saveTransaction(db, { id, accountId: checking, date: "2024-03-02", payee: "Late edit", splits });
      await expect(edit).rejects.toThrow("This entry was deleted (an undo may have removed it), so your edit was not saved.");
      expect([await txns(db), await db.query("SELECT * FROM splits"), await db.query("SELECT * FROM payees")]).toEqual([[], [], []]);
    }
  });

  it("deletes the investment entry whose cash side is deleted", async () => {
    const { db, checking } = await fourAccountBooks(open);
    await db.run("INSERT INTO securities (id, name) VALUES (1, 'Index fund')");
    const entry = await db.insert("INSERT INTO inv_txns (account_id, date, action, security_id, amount) VALUES (?, '2024-03-01', 'buy', 1, 5000)", [
      checking,
    ]);
    const cash = await saveTransaction(db, { accountId: checking, date: "2024-03-01", invId: entry, splits: [{ amount: -5000 }] });
    await deleteTransaction(db, cash);
    expect(await db.query("SELECT id FROM inv_txns")).toEqual([]);
    expect(await txns(db)).toEqual([]);
  });

  it("converts a cross-currency transfer at the day's rate and keeps the pair's ratio on edit", async () => {
    const { db, checking, euro } = await fourAccountBooks(open);
    const noRate = saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: euro, amount: -10000 }] });
    await expect(noRate).rejects.toThrow("No exchange rate for EUR: enter the amount received in Euro (EUR), or add a rate in Settings.");
    const noRateIn = saveTransaction(db, { accountId: euro, date: "2024-03-01", splits: [{ transferAccountId: checking, amount: 10000 }] });
    await expect(noRateIn).rejects.toThrow("No exchange rate for EUR: enter the amount leaving Checking (USD), or add a rate in Settings.");
    expect(await txns(db)).toEqual([]);

    await setFxRate(db, "EUR", "2024-01-01", 1.25);
    const id = await saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [{ transferAccountId: euro, amount: -10000 }] });
    expect((await txns(db))[1]).toMatchObject({ account_id: euro, amount: 8000 });

    await setFxRate(db, "EUR", "2024-03-02", 2);
    await saveTransaction(db, { id, accountId: checking, date: "2024-03-10", splits: [{ transferAccountId: euro, amount: -5001 }] });
    expect((await txns(db))[1]).toMatchObject({ amount: 4001 });

    await saveTransaction(db, { id, accountId: checking, date: "2024-03-10", splits: [{ transferAccountId: euro, amount: -5000, transferAmount: 4100 }] });
    expect((await txns(db))[1]).toMatchObject({ amount: 4100 });
    await expectSound(db);
  });

  it("keeps amounts as split sums and balance_cached as the sum of amounts through edits", async () => {
    const { db, checking } = await fourAccountBooks(open);
    const food = await ensureCategoryPath(db, "Food");
    const fuel = await ensureCategoryPath(db, "Car:Fuel");
    const id = await saveTransaction(db, {
      accountId: checking,
      date: "2024-03-01",
      splits: [
        { categoryId: food, amount: -1250 },
        { categoryId: fuel, amount: -4000 },
        { amount: 300 },
      ],
    });
    expect((await txns(db))[0].amount).toBe(-4950);
    await saveTransaction(db, { id, accountId: checking, date: "2024-03-01", splits: [{ categoryId: food, amount: -999 }] });
    expect((await txns(db))[0].amount).toBe(-999);
    expect(await balances(db)).toMatchObject({ Checking: -999 });
    await expect(saveTransaction(db, { accountId: checking, date: "2024-03-01", splits: [] })).rejects.toThrow(
      "A transaction needs at least one split",
    );
    await expectSound(db);
  });

  it("turns an edited inline transaction into split form", async () => {
    const { db, checking } = await fourAccountBooks(open);
    const food = await ensureCategoryPath(db, "Food");
    const id = await db.insert("INSERT INTO transactions (account_id, date, amount, inl, category_id) VALUES (?, '2024-01-01', -700, 1, ?)", [
      checking,
      food,
    ]);
    await saveTransaction(db, { id, accountId: checking, date: "2024-01-01", splits: [{ categoryId: food, amount: -700 }] });
    expect((await txns(db))[0]).toMatchObject({ inl: 0, category_id: null, amount: -700 });
    expect(await splitsOf(db, id)).toHaveLength(1);
    await expectSound(db);
  });

  it("keeps tags when absent, replaces them when given, and writes statuses only for given ids", async () => {
    const { db, checking } = await fourAccountBooks(open);
    const tagNames = async (id: number) =>
      (await db.query<{ name: string }>("SELECT g.name FROM txn_tags x JOIN tags g ON g.id = x.tag_id WHERE x.txn_id = ? ORDER BY g.name", [id])).map(
        (r) => r.name,
      );
    const input: TxnInput = { accountId: checking, date: "2024-03-01", splits: [{ amount: -100 }] };
    const id = await saveTransaction(db, { ...input, tags: ["trip", " Trip ", "", "work"] });
    expect(await tagNames(id)).toEqual(["trip", "work"]);
    await saveTransaction(db, { ...input, id });
    expect(await tagNames(id)).toEqual(["trip", "work"]);
    await saveTransaction(db, { ...input, id, tags: [] });
    expect(await tagNames(id)).toEqual([]);
    await setTxnStatus(db, [], "c");
    await setTxnStatus(db, [id], "c");
    expect((await db.get<{ status: string }>("SELECT status FROM transactions WHERE id = ?", [id]))?.status).toBe("c");
  });
});
