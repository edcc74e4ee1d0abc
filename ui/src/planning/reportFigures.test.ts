import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import { addMonths, localToday } from "../core/dates";
import type { Db } from "../core/db";
import { setFxRate } from "../core/fx";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { saveInvestmentTxn } from "../investments/investmentTxns";
import { setPrice } from "../investments/priceLookup";
import { ensureSecurity } from "../investments/securities";
import { categoryBooks } from "./testBooks";
import {
  categoryFigures,
  categorySumsByMonth,
  categoryTotalsById,
  figuresOfMonths,
  incomeByCategory,
  incomeVsExpense,
  netWorthByMonth,
  spendingByCategory,
} from "./reportFigures";

const rowsOf = (list: { path: string; depth: number; amount: number; total: number }[]) => list.map((r) => [r.path, r.depth, r.amount, r.total]);

describe.each(driverFactories)("report figures on the $name road", ({ open }) => {
  it("sums spending and income by category, leaving transfers and uncategorised investment cash out", async () => {
    const { db, checking, savings, ids, pay } = await categoryBooks(open);
    await pay(checking, "2024-01-05", -4000, ids.groceries);
    await pay(checking, "2024-01-06", 500, ids.groceries);
    await pay(checking, "2024-01-07", -1000, ids.dining);
    await pay(checking, "2024-01-08", -700, ids.food);
    await pay(checking, "2024-01-09", 900, ids.gear);
    await pay(checking, "2024-01-10", -300, ids.gear);
    await pay(checking, "2024-01-11", -2500, ids.flights);
    await pay(checking, "2024-01-12", 2500, ids.hotels);
    await pay(checking, "2024-01-13", -150);
    await pay(checking, "2024-01-14", 100);
    await pay(checking, "2024-01-15", 300000, ids.salary);
    await pay(checking, "2024-02-01", -99, ids.food);
    await saveTransaction(db, { accountId: checking, date: "2024-01-16", splits: [{ transferAccountId: savings, amount: -5000 }] });
    const broker = await createAccount(db, { name: "Broker", type: "investment" });
    const fund = await ensureSecurity(db, { symbol: "FND" });
    await saveInvestmentTxn(db, { accountId: broker, date: "2024-01-17", action: "buy", securityId: fund, qty: 1, amount: 8000 });
    await saveInvestmentTxn(db, { accountId: broker, date: "2024-01-18", action: "div", securityId: fund, amount: 1200 });

    expect(rowsOf(await spendingByCategory(db, "2024-01-01", "2024-01-31"))).toEqual([
      ["Food", 0, 700, 5200],
      ["Food:Groceries", 1, 3500, 3500],
      ["Food:Dining", 1, 1000, 1000],
      ["Gear", 0, -600, -600],
      ["Uncategorized", 0, 50, 50],
    ]);
    const travel = await categoryTotalsById(db, "2024-01-01", "2024-01-31", "expense");
    expect([travel.get(ids.travel), travel.get(ids.flights), travel.get(ids.hotels)]).toEqual([0, 2500, -2500]);
    const dividends = (await ensureCategoryPath(db, "Income:Dividends"))!;
    expect((await incomeByCategory(db, "2024-01-01", "2024-01-31")).map((r) => [r.id, r.total])).toEqual([
      [ids.salary, 300000],
      [(await db.get<{ parent_id: number }>("SELECT parent_id FROM categories WHERE id = ?", [dividends]))!.parent_id, 1200],
      [dividends, 1200],
    ]);
    expect(await incomeVsExpense(db, "2024-01-15", "2024-03-10")).toEqual([
      { month: "2024-01", income: 301200, expense: 0 },
      { month: "2024-02", income: 0, expense: 99 },
      { month: "2024-03", income: 0, expense: 0 },
    ]);
    expect(await incomeVsExpense(db, "2024-01-01", "2024-01-14")).toEqual([{ month: "2024-01", income: 100, expense: 4750 }]);
    expect(await spendingByCategory(db, "2024-02-01", "2024-01-01")).toEqual([]);
    expect(await incomeVsExpense(db, "2024-01-20", "2024-01-10")).toEqual([{ month: "2024-01", income: 0, expense: 0 }]);
    expect(await incomeVsExpense(db, "2024-02-20", "2024-01-10")).toEqual([]);
  });

  it("counts a deposit in a new category named as income as income, not as negative spending", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await pay(checking, "2024-01-05", -4000, ids.groceries);
    await pay(checking, "2024-01-06", 12000, await ensureCategoryPath(db, "Interest Income"));
    expect(rowsOf(await spendingByCategory(db, "2024-01-01", "2024-01-31"))).toEqual([
      ["Food", 0, 0, 4000],
      ["Food:Groceries", 1, 4000, 4000],
    ]);
    expect(await incomeVsExpense(db, "2024-01-01", "2024-01-31")).toEqual([{ month: "2024-01", income: 12000, expense: 4000 }]);
  });

  it("converts foreign amounts at each transaction's rate and base amounts never", async () => {
    const { db, ids } = await categoryBooks(open);
    const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
    const yen = await createAccount(db, { name: "Yen", type: "checking", currency: "JPY" });
    await setFxRate(db, "EUR", "2024-01-01", 1.1);
    await setFxRate(db, "EUR", "2024-01-20", 1.2);
    await setFxRate(db, "JPY", "2024-01-01", 0.007);
    await saveTransaction(db, { accountId: euro, date: "2024-01-10", splits: [{ amount: -1000, categoryId: ids.dining }] });
    await saveTransaction(db, { accountId: euro, date: "2024-01-25", splits: [{ amount: -1000, categoryId: ids.dining }] });
    await saveTransaction(db, { accountId: yen, date: "2024-01-25", splits: [{ amount: -1000, categoryId: ids.dining }] });
    expect(rowsOf(await spendingByCategory(db, "2024-01-01", "2024-01-31"))).toEqual([
      ["Food", 0, 0, 1100 + 1200 + 700],
      ["Food:Dining", 1, 3000, 3000],
    ]);
  });

  it("sums a period from its months' sums to what one reading of the period gives", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
    await setFxRate(db, "EUR", "2024-01-01", 1.13);
    await setFxRate(db, "EUR", "2024-02-20", 1.27);
    const amounts = [-4001, 333, -1999, 250001, -77, -12345];
    const cats = [ids.groceries, ids.dining, ids.food, ids.salary, ids.gear, undefined];
    for (let i = 0; i < 36; i++) {
      const date = addMonths("2024-01-03", Math.floor(i / 4)).slice(0, 8) + String(3 + (i % 4) * 7).padStart(2, "0");
      await pay(checking, date, amounts[i % 6], cats[i % 6]);
      await saveTransaction(db, { accountId: euro, date, splits: [{ amount: amounts[(i + 1) % 6] + 7, categoryId: cats[(i + 1) % 6] }] });
    }
    for (const [from, to] of [
      ["2024-01-01", "2024-12-31"],
      ["2024-02-10", "2024-05-05"],
      ["2025-01-01", "2025-12-31"],
    ]) {
      for (const kind of ["expense", "income"] as const) {
        const months = await categorySumsByMonth(db, from, to, kind);
        expect(figuresOfMonths(months.cats, months.sums, kind), `${kind} ${from}`).toEqual(await categoryFigures(db, from, to, kind));
      }
    }
  });

  it("values net worth at month ends with holdings, liabilities and each month end's rate", async () => {
    const { db, checking, pay } = await categoryBooks(open);
    const loan = await createAccount(db, { name: "Loan", type: "loan" });
    const owed = await createAccount(db, { name: "Owed", type: "liability" });
    const card = await createAccount(db, { name: "Card", type: "credit" });
    const euro = await createAccount(db, { name: "Euro", type: "savings", currency: "EUR" });
    const broker = await createAccount(db, { name: "Broker", type: "investment" });
    const fund = await ensureSecurity(db, { symbol: "FND" });
    await setFxRate(db, "EUR", "2024-01-01", 1.5);
    await setFxRate(db, "EUR", "2024-02-15", 2);
    await pay(checking, "2024-01-03", 100000);
    await pay(checking, "2024-02-20", -150000);
    await pay(loan, "2024-01-04", -50000);
    await pay(owed, "2024-01-04", 3000);
    await pay(card, "2024-01-05", 700);
    await pay(euro, "2024-01-06", 1000);
    await saveInvestmentTxn(db, { accountId: broker, date: "2024-01-10", action: "buy", securityId: fund, qty: 10, amount: 10000 });
    await setPrice(db, fund, "2024-02-10", 12);
    const points = await netWorthByMonth(db, "2024-01-15", "2024-03-10");
    // Broker: cash -10,000 plus shares at 10.00, then at 12.00.
    expect(points).toEqual([
      { date: "2024-01-31", assets: 100000 + 3000 + 700 + 1500, liabilities: 50000, net: 55200 },
      { date: "2024-02-29", assets: -50000 + 3000 + 700 + 2000 + 2000, liabilities: 50000, net: -92300 },
      { date: "2024-03-10", assets: -50000 + 3000 + 700 + 2000 + 2000, liabilities: 50000, net: -92300 },
    ]);
    expect((await netWorthByMonth(db, "2024-03-20", "2024-03-10")).map((p) => p.date)).toEqual(["2024-03-10"]);
  });

  it("builds no snapshot past today or the newest transaction, and refuses periods over 100 years", async () => {
    const { db, checking, pay } = await categoryBooks(open);
    const horizon = addMonths(localToday(), 3);
    await pay(checking, "2024-01-10", 1000);
    await pay(checking, horizon, 250);
    const points = await netWorthByMonth(db, "2024-01-15", "2123-12-31");
    expect(points).toHaveLength(1200);
    expect(points.at(-1)).toEqual({ date: "2123-12-31", assets: 1250, liabilities: 0, net: 1250 });
    expect(await db.get("SELECT MAX(asof) AS last FROM balance_snapshots")).toEqual({ last: horizon });
    await netWorthByMonth(db, "2024-01-15", "2124-01-15");
    const refused: [(db: Db, from: string, to: string) => Promise<unknown>, string, string, string][] = [
      [netWorthByMonth, "2024-01-15", "2124-01-16", "A report period can span at most 100 years"],
      [spendingByCategory, "2024-01-01", "9999-12-31", "A report period can span at most 100 years"],
      [incomeVsExpense, "1900-01-01", "9999-12-31", "A report period can span at most 100 years"],
      [incomeByCategory, "", "2024-12-31", "A report period needs a start and an end date"],
      [netWorthByMonth, "2024-01-01", "2024-02-30", "A report period needs a start and an end date"],
    ];
    for (const [figure, from, to, message] of refused) await expect(figure(db, from, to)).rejects.toThrow(message);
  });
});
