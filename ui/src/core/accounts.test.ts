import { describe, expect, it } from "vitest";
import { createAccount, listAccounts, updateAccount } from "./accounts";
import { setFxRate } from "./fx";
import { openDb } from "./openDb";
import { ensurePayee, memorizedSplits } from "./payees";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "./transactions";
import { installUndo } from "./undoLog";
import { undoLast } from "./undo";

describe.each(driverFactories)("accounts and payees on the $name road", ({ open }) => {
  it("creates an account with its reconciled opening balance as one undo step", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const id = await createAccount(db, { name: " House ", type: "asset", openingBalance: 25000000, openingDate: "2024-01-01" });
    await createAccount(db, { name: "Wallet", type: "cash", openingBalance: 0 });
    expect(await db.query("SELECT t.account_id, t.status, p.name AS payee, t.amount FROM transactions t JOIN payees p ON p.id = t.payee_id")).toEqual([
      { account_id: id, status: "R", payee: "Opening Balance", amount: 25000000 },
    ]);
    expect(await db.query("SELECT transfer_account_id, link_split_id FROM splits")).toEqual([{ transfer_account_id: id, link_split_id: null }]);
    expect((await listAccounts(db)).find((a) => a.id === id)).toMatchObject({ name: "House", balance: 25000000 });
    await undoLast(db);
    expect(await undoLast(db)).toBe("Change");
    expect(await listAccounts(db)).toEqual([]);
  });

  it("fails whole, with SQLite's message, on an opening balance without a date", async () => {
    const db = await openDb(await open());
    await expect(createAccount(db, { name: "Wallet", type: "cash", openingBalance: 500 })).rejects.toThrow(/NOT NULL.*transactions\.date/);
    expect(await listAccounts(db)).toEqual([]);
  });

  it("stores renamed accounts trimmed, so transfers can find them by name", async () => {
    const db = await openDb(await open());
    const id = await createAccount(db, { name: "Savings", type: "savings", externalId: "X1" });
    await updateAccount(db, id, { name: "Rainy Day  " });
    expect((await listAccounts(db))[0]).toMatchObject({ name: "Rainy Day", external_id: "X1", closed: 0 });
    expect(await db.get("SELECT id FROM accounts WHERE name = ?", ["Rainy Day"])).toEqual({ id });
    await updateAccount(db, id, { closed: true, externalId: null });
    expect((await listAccounts(db))[0]).toMatchObject({ name: "Rainy Day", external_id: null, closed: 1 });
  });

  it("refuses a second account of the same name, created or renamed, in words without the engine's", async () => {
    const db = await openDb(await open());
    await createAccount(db, { name: "Savings", type: "savings" });
    const other = await createAccount(db, { name: "Other", type: "cash" });
    const taken = /^An account named SAVINGS already exists$/;
    await expect(createAccount(db, { name: " SAVINGS ", type: "checking" })).rejects.toThrow(taken);
    await expect(updateAccount(db, other, { name: "SAVINGS" })).rejects.toThrow(taken);
    expect((await listAccounts(db)).map((a) => a.name)).toEqual(["Other", "Savings"]);
  });

  it("changes the currency of an account without transactions only", async () => {
    const db = await openDb(await open());
    const empty = await createAccount(db, { name: "Empty", type: "cash" });
    const used = await createAccount(db, { name: "Used", type: "checking", openingBalance: 123456, openingDate: "2024-01-01" });
    await updateAccount(db, empty, { currency: "JPY" });
    await expect(updateAccount(db, used, { currency: "JPY" })).rejects.toThrow("Used has transactions in USD: its currency cannot be changed");
    expect((await listAccounts(db)).map((a) => [a.name, a.currency, a.balance])).toEqual([
      ["Empty", "JPY", 0],
      ["Used", "USD", 123456],
    ]);
  });

  it("lists open accounts first, each group by name ignoring case", async () => {
    const db = await openDb(await open());
    for (const name of ["beta", "Alpha", "Zed", "aardvark"]) await createAccount(db, { name, type: "checking" });
    await updateAccount(db, (await listAccounts(db)).find((a) => a.name === "aardvark")!.id, { closed: true });
    expect((await listAccounts(db)).map((a) => a.name)).toEqual(["Alpha", "beta", "Zed", "aardvark"]);
  });

  it("finds payees ignoring case and blanks, and remembers the splits of the payee's newest transaction", async () => {
    const db = await openDb(await open());
    const id = await ensurePayee(db, "Corner Shop");
    expect(await ensurePayee(db, "  corner shop ")).toBe(id);
    const a = await createAccount(db, { name: "A", type: "checking" });
    const b = await createAccount(db, { name: "B", type: "checking" });
    const c = await createAccount(db, { name: "C", type: "checking" });
    expect(await memorizedSplits(db, "Corner Shop", c)).toBeNull();
    await saveTransaction(db, { accountId: a, date: "2024-02-01", payee: "Corner Shop", splits: [{ amount: -1 }] });
    await saveTransaction(db, { accountId: b, date: "2024-03-01", payee: "Corner Shop", splits: [{ amount: -2 }, { amount: -3 }] });
    await saveTransaction(db, { accountId: a, date: "2024-03-01", payee: "Corner Shop", splits: [{ amount: -4 }] });
    expect((await memorizedSplits(db, " corner shop", c))?.map((s) => s.amount)).toEqual([-4]);
  });

  it("remembers a payee's splits as the register's own side: its transfers never back to itself, in its own currency", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking", openingBalance: 100000, openingDate: "2024-01-01" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const wise = await createAccount(db, { name: "Wise", type: "savings", currency: "EUR" });
    const card = await createAccount(db, { name: "Card", type: "credit" });
    const food = (await db.insert("INSERT INTO categories (name) VALUES ('Food')")) as number;
    const save = (accountId: number, payee: string, to: number, amount: number, transferAmount?: number) =>
      saveTransaction(db, { accountId, date: "2024-03-01", payee, splits: [{ transferAccountId: to, amount, transferAmount }] });
    await save(checking, "Move", savings, -20000);
    await save(checking, "Wise top-up", wise, -50000, 46000);
    // Transfers whose side here carries no payee: only their other side remembers it.
    await save(savings, "Sweep", checking, 3000);
    await save(wise, "Euro sweep", checking, -10000, 10800);
    await db.run("UPDATE transactions SET payee_id = NULL WHERE account_id = ? AND payee_id IN (SELECT id FROM payees WHERE name LIKE '%sweep')", [checking]);
    await saveTransaction(db, { accountId: card, date: "2024-03-01", payee: "Grocer", splits: [{ categoryId: food, amount: -4500 }] });
    const filled = async (payee: string, accountId: number) =>
      (await memorizedSplits(db, payee, accountId))?.map((s) => [s.transfer_account_id ?? s.category_id, s.amount]);
    expect(await filled("Move", checking)).toEqual([[savings, -20000]]);
    expect(await filled("Move", savings)).toEqual([[checking, 20000]]);
    expect(await filled("Wise top-up", checking)).toEqual([[wise, -50000]]);
    expect(await filled("Wise top-up", wise)).toEqual([[checking, 46000]]);
    expect(await filled("Sweep", checking)).toEqual([[savings, -3000]]);
    expect(await filled("Euro sweep", checking)).toEqual([[wise, 10800]]);
    expect(await filled("Grocer", checking)).toEqual([[food, -4500]]);
    expect(await filled("Opening Balance", checking)).toEqual([[null, 100000]]);
    expect(await filled("Opening Balance", card)).toEqual([[null, 100000]]);
  });

  it("remembers another account's entry in this account's currency at the rate of the entry's day, and a split entry over its transfers' other sides", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const yen = await createAccount(db, { name: "Yen", type: "checking", currency: "JPY" });
    const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
    const card = await createAccount(db, { name: "Card", type: "credit" });
    const category = async (name: string) => (await db.insert("INSERT INTO categories (name) VALUES (?)", [name])) as number;
    const [food, salary, tax] = [await category("Food"), await category("Salary"), await category("Tax")];
    await saveTransaction(db, { accountId: yen, date: "2024-03-01", payee: "Sushi", splits: [{ categoryId: food, amount: -1000 }] });
    await saveTransaction(db, { accountId: checking, date: "2024-03-02", payee: "Lunch", splits: [{ categoryId: food, amount: -1234 }] });
    const payroll = [
      { categoryId: salary, amount: 300000 },
      { transferAccountId: savings, amount: -50000 },
      { transferAccountId: euro, amount: -20000, transferAmount: 18000 },
      { categoryId: tax, amount: -80000 },
    ];
    await saveTransaction(db, { accountId: checking, date: "2024-03-03", payee: "Payroll", splits: payroll });
    const filled = async (payee: string, accountId: number) =>
      (await memorizedSplits(db, payee, accountId))?.map((s) => [s.transfer_account_id ?? s.category_id, s.amount]);
    // Without a yen rate an amount is not guessed.
    expect([await filled("Sushi", checking), await filled("Lunch", yen)]).toEqual([[[food, null]], [[food, null]]]);
    await setFxRate(db, "JPY", "2024-01-01", 0.01);
    await setFxRate(db, "JPY", "2024-03-02", 0.0067);
    // ¥1,000 at $0.01 is $10.00; $12.34 at $0.0067 is ¥1,841.79.
    expect([await filled("Sushi", checking), await filled("Lunch", yen)]).toEqual([[[food, -1000]], [[food, -1842]]]);
    expect(await filled("Payroll", card)).toEqual([
      [salary, 300000],
      [savings, -50000],
      [euro, -20000],
      [tax, -80000],
    ]);
    expect(await filled("Payroll", euro)).toEqual([[checking, 18000]]);
  });
});
