import { describe, expect, it } from "vitest";
import { ensureCategoryPath } from "./categories";
import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { touchesReconciled } from "./reconciledSides";
import type { SplitRow } from "./register";
import { deleteTransaction, saveTransaction, setTxnStatus, type TxnInput, type TxnStatus } from "./transactions";
import { driverFactories } from "../platform/testSupport";
import { fourAccountBooks, otherSideOf } from "./testBooks";

type Saved = TxnInput & { id: number };

/** The transaction as the editor would save it again unchanged. */
async function asSaved(db: Db, id: number): Promise<Saved> {
  const txn = await db.get<{ account_id: number; date: string; num: string | null; memo: string | null; status: TxnStatus; payee: string | null }>(
    "SELECT t.account_id, t.date, t.num, t.memo, t.status, p.name AS payee FROM transactions t LEFT JOIN payees p ON p.id = t.payee_id WHERE t.id = ?",
    [id],
  );
  const splits = await db.query<SplitRow>("SELECT * FROM all_splits WHERE txn_id = ? ORDER BY id", [id]);
  return {
    id,
    accountId: txn!.account_id,
    date: txn!.date,
    num: txn!.num,
    memo: txn!.memo,
    status: txn!.status,
    payee: txn!.payee,
    splits: splits.map((s) => ({ categoryId: s.category_id, transferAccountId: s.transfer_account_id, memo: s.memo, amount: s.amount })),
  };
}

/** Everything a statement shows of the reconciled transactions. */
async function reconciled(db: Db) {
  return [
    await db.query("SELECT id, account_id, date, num, payee_id, memo, amount FROM transactions WHERE status = 'R' ORDER BY id"),
    await db.query(
      "SELECT s.txn_id, s.category_id, s.transfer_account_id, s.memo, s.amount FROM all_splits s JOIN transactions t ON t.id = s.txn_id WHERE t.status = 'R' ORDER BY s.txn_id, s.amount",
    ),
  ];
}

/**
 * Checking pays 500.00 to Savings ("Move to savings"), 100.00 to a Euro account that receives
 * 90.00, and a split "Market" of 100.00 to Savings and 20.00 for food; each other side is the
 * transaction with the same name and "In" after it.
 */
async function books(open: () => Promise<DbDriver>) {
  const { db, checking, savings, visa, euro } = await fourAccountBooks(open);
  const food = await ensureCategoryPath(db, "Food");
  const pair = async (input: TxnInput) => {
    const id = await saveTransaction(db, input);
    return [id, await otherSideOf(db, id)];
  };
  const [move, moveIn] = await pair({ accountId: checking, date: "2024-03-01", payee: "Move to savings", splits: [{ transferAccountId: savings, amount: -50000 }] });
  const [toEuro, toEuroIn] = await pair({ accountId: checking, date: "2024-03-02", payee: "Euro", splits: [{ transferAccountId: euro, amount: -10000, transferAmount: 9000 }] });
  const [market, marketIn] = await pair({
    accountId: checking,
    date: "2024-03-03",
    payee: "Market",
    splits: [
      { transferAccountId: savings, amount: -10000 },
      { categoryId: food, amount: -2000 },
    ],
  });
  const txns = { move, moveIn, toEuro, toEuroIn, market, marketIn };
  return { db, txns, visa, food };
}

type Books = Awaited<ReturnType<typeof books>>;
type Txns = Books["txns"];

interface Case {
  name: string;
  reconciled: keyof Txns;
  changed: keyof Txns;
  /** The edit made to the changed transaction; none: it is deleted. */
  edit?: (txn: Saved, books: Books) => Saved;
  touches: boolean;
}

const withSplit = (txn: Saved, index: number, change: Partial<Saved["splits"][number]>): Saved => ({
  ...txn,
  splits: txn.splits.map((split, i) => (i === index ? { ...split, ...change } : split)),
});

const cases: Case[] = [
  { name: "the other side's amount", reconciled: "move", changed: "moveIn", edit: (t) => withSplit(t, 0, { amount: 55000 }), touches: true },
  { name: "the other side's date", reconciled: "move", changed: "moveIn", edit: (t) => ({ ...t, date: "2024-03-09" }), touches: true },
  { name: "a payee the other side takes", reconciled: "move", changed: "moveIn", edit: (t) => ({ ...t, payee: "Rent" }), touches: true },
  { name: "the payee in other letters", reconciled: "move", changed: "moveIn", edit: (t) => ({ ...t, payee: " MOVE TO SAVINGS " }), touches: false },
  { name: "memo, num and status of this side", reconciled: "move", changed: "moveIn", edit: (t) => ({ ...t, memo: "monthly", num: "7", status: "c" }), touches: false },
  { name: "the transfer sent to another account", reconciled: "move", changed: "moveIn", edit: (t, b) => withSplit(t, 0, { transferAccountId: b.visa }), touches: true },
  { name: "the transfer made a category", reconciled: "move", changed: "moveIn", edit: (t, b) => withSplit(t, 0, { transferAccountId: null, categoryId: b.food }), touches: true },
  {
    name: "a line added beside the transfer",
    reconciled: "move",
    changed: "moveIn",
    edit: (t, b) => ({ ...t, splits: [...t.splits, { categoryId: b.food, amount: -1000 }] }),
    touches: false,
  },
  { name: "this side deleted", reconciled: "move", changed: "moveIn", touches: true },
  { name: "the reconciled side's own memo", reconciled: "move", changed: "move", edit: (t) => ({ ...t, memo: "monthly" }), touches: true },
  { name: "the reconciled side deleted", reconciled: "move", changed: "move", touches: true },
  { name: "the other way round: the date", reconciled: "moveIn", changed: "move", edit: (t) => ({ ...t, date: "2024-02-28" }), touches: true },
  { name: "a pair with nothing reconciled", reconciled: "toEuro", changed: "moveIn", edit: (t) => withSplit(t, 0, { amount: 55000 }), touches: false },
  { name: "a split's transfer leg", reconciled: "marketIn", changed: "market", edit: (t) => withSplit(t, 0, { amount: -12000 }), touches: true },
  { name: "a split's category leg", reconciled: "marketIn", changed: "market", edit: (t) => withSplit(t, 1, { amount: -3000 }), touches: false },
  { name: "between currencies, the amount", reconciled: "toEuroIn", changed: "toEuro", edit: (t) => withSplit(t, 0, { amount: -20000 }), touches: true },
  { name: "between currencies, the memo", reconciled: "toEuroIn", changed: "toEuro", edit: (t) => ({ ...t, memo: "holiday" }), touches: false },
];

describe.each(driverFactories)("changes that reach a reconciled transaction on the $name road", ({ open }) => {
  it.each(cases)("$name", async ({ reconciled: which, changed, edit, touches }) => {
    const opened = await books(open);
    const { db, txns } = opened;
    await setTxnStatus(db, [txns[which]], "R");
    const rewrite = edit ? edit(await asSaved(db, txns[changed]), opened) : null;
    expect(await touchesReconciled(db, txns[changed], rewrite)).toBe(touches);
    // The answer is what the change then does to the reconciled transactions.
    const before = await reconciled(db);
    await (rewrite ? saveTransaction(db, rewrite) : deleteTransaction(db, txns[changed]));
    expect((await reconciled(db)).every((rows, i) => JSON.stringify(rows) === JSON.stringify(before[i]))).toBe(!touches);
  });
});
