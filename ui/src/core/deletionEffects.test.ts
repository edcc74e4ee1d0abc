import { describe, expect, it } from "vitest";
import { ensureCategoryPath } from "./categories";
import type { Db } from "./db";
import { deletionEffects, type OtherSide } from "./deletionEffects";
import { driverFactories } from "../platform/testSupport";
import type { DbDriver } from "./dbDriver";
import { fourAccountBooks, otherSideOf } from "./testBooks";
import { deleteTransaction, saveTransaction, type TxnInput } from "./transactions";

/**
 * Checking pays 500.00 to Savings ("Move"), 100.00 to a Euro account that receives 90.00, a split
 * "Market" of 100.00 to Savings and 20.00 for food, and "Rent" of 300.00 to Savings, whose side in
 * Savings was then split further with a line of 50.00 for food; "Coffee" is no transfer, and
 * "Fund" in Savings is the cash side of a purchase of shares.
 */
async function books(open: () => Promise<DbDriver>) {
  const { db, checking, savings, euro } = await fourAccountBooks(open);
  const food = await ensureCategoryPath(db, "Food");
  const save = (input: TxnInput) => saveTransaction(db, input);

  const move = await save({ accountId: checking, date: "2024-03-01", payee: "Move", splits: [{ transferAccountId: savings, amount: -50000 }] });
  const toEuro = await save({ accountId: checking, date: "2024-03-02", splits: [{ transferAccountId: euro, amount: -10000, transferAmount: 9000 }] });
  const market = await save({
    accountId: checking,
    date: "2024-03-03",
    payee: "Market",
    splits: [
      { transferAccountId: savings, amount: -10000 },
      { categoryId: food, amount: -2000 },
    ],
  });
  const rent = await save({ accountId: checking, date: "2024-03-04", payee: "Rent", splits: [{ transferAccountId: savings, amount: -30000 }] });
  const rentIn = await otherSideOf(db, rent);
  await save({
    id: rentIn,
    accountId: savings,
    date: "2024-03-04",
    payee: "Rent",
    splits: [
      { transferAccountId: checking, amount: 30000 },
      { categoryId: food, amount: -5000 },
    ],
  });
  const coffee = await save({ accountId: checking, date: "2024-03-05", payee: "Coffee", splits: [{ categoryId: food, amount: -500 }] });
  const security = await db.insert("INSERT INTO securities (name) VALUES ('Fund')");
  const entry = await db.insert("INSERT INTO inv_txns (account_id, date, action, security_id, qty, amount) VALUES (?, '2024-03-06', 'buy', ?, 2, 4000)", [
    savings,
    security,
  ]);
  const fund = await save({ accountId: savings, date: "2024-03-06", payee: "Fund", invId: entry, status: "c", splits: [{ amount: -4000 }] });
  const txns = { move, moveIn: await otherSideOf(db, move), toEuro, market, marketIn: await otherSideOf(db, market), rent, rentIn, coffee, fund };
  return { db, txns };
}

type Txns = Awaited<ReturnType<typeof books>>["txns"];

interface Txn {
  id: number;
  account: string;
  currency: string;
  date: string;
  payee: string | null;
  amount: number;
}

const txnsOf = async (db: Db) =>
  new Map(
    (
      await db.query<Txn>(
        "SELECT t.id, a.name AS account, a.currency, t.date, p.name AS payee, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id LEFT JOIN payees p ON p.id = t.payee_id",
      )
    ).map((t) => [t.id, t]),
  );

/** What the deletion did to the other transactions, in the form the effects foretell it. */
function sidesChanged(before: Map<number, Txn>, after: Map<number, Txn>, deleted: number) {
  const changed: Omit<OtherSide, "removed">[] = [];
  for (const [id, { id: _, ...was }] of before) {
    const now = after.get(id);
    if (id !== deleted && now?.amount !== was.amount) changed.push({ ...was, left: now?.amount ?? null });
  }
  return changed;
}

const cases: [keyof Txns, Partial<OtherSide>[], boolean][] = [
  ["move", [{ account: "Savings", payee: "Move", amount: 50000, removed: 50000, left: null }], false],
  ["moveIn", [{ account: "Checking", amount: -50000, removed: -50000, left: null }], false],
  ["toEuro", [{ account: "Euro", currency: "EUR", payee: null, amount: 9000, removed: 9000, left: null }], false],
  ["market", [{ account: "Savings", amount: 10000, left: null }], false],
  // The transfer leg of a split, deleted from the other account: the split keeps its food line.
  ["marketIn", [{ account: "Checking", date: "2024-03-03", payee: "Market", amount: -12000, removed: -10000, left: -2000 }], false],
  ["rent", [{ account: "Savings", amount: 25000, removed: 30000, left: -5000 }], false],
  ["rentIn", [{ account: "Checking", amount: -30000, left: null }], false],
  ["coffee", [], false],
  ["fund", [], true],
];

describe.each(driverFactories)("what deleting a transaction does beyond it, on the $name road", ({ open }) => {
  it.each(cases)("%s", async (which, sides, investmentEntry) => {
    const { db, txns } = await books(open);
    const effects = await deletionEffects(db, txns[which]);
    expect(effects?.sides).toMatchObject(sides);
    expect(effects?.investmentEntry).toBe(investmentEntry);
    // The foretold effects are what the deletion then does.
    const before = await txnsOf(db);
    const entries = await db.query("SELECT id FROM inv_txns");
    await deleteTransaction(db, txns[which]);
    expect(sidesChanged(before, await txnsOf(db), txns[which])).toEqual(effects!.sides.map(({ removed: _, ...side }) => side));
    expect((await db.query("SELECT id FROM inv_txns")).length).toBe(entries.length - (investmentEntry ? 1 : 0));
  });

  it("foretells nothing for a transaction that is not there", async () => {
    const { db } = await books(open);
    expect(await deletionEffects(db, 999)).toBeNull();
  });
});
