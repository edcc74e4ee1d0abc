import { describe, expect, it } from "vitest";
import { ensureCategoryPath } from "../core/categories";
import { addMonths } from "../core/dates";
import type { Db } from "../core/db";
import { driverFactories } from "../platform/testSupport";
import { undoLast } from "../core/undo";
import { installUndo, undoLabel } from "../core/undoLog";
import { monthBounds, monthsCovered, prorateToDay } from "./budgetPeriods";
import { budgetReport } from "./budgetReport";
import { listBudgets, setBudget, setRollover } from "./budgets";
import { budgetYear, budgetYearWithReport } from "./budgetYear";
import { suggestBudgets, suggestIncomeBudgets } from "./suggestBudgets";
import { categoryBooks } from "./testBooks";

const rowFigures = (report: Awaited<ReturnType<typeof budgetReport>>) =>
  report.rows.map((r) => [r.path, r.kind, r.budget, r.carry, r.spent, r.remaining, r.nested]);

async function carryOf(db: Db, categoryId: number, month: string): Promise<number | undefined> {
  const [from, to] = monthBounds(month);
  return (await budgetReport(db, from, to)).rows.find((r) => r.categoryId === categoryId)?.carry;
}

describe("budget periods", () => {
  it.each([
    ["2024-03-01", "2024-03-31", 1],
    ["2024-01-01", "2024-12-31", 12],
    ["2024-03-10", "2024-03-31", 0.709677],
    ["2024-02-15", "2024-03-15", 1.001112],
    ["2024-03-31", "2024-03-01", 0],
  ])("%s to %s covers %s months", (from, to, months) => {
    expect(monthsCovered(from, to)).toBe(months);
  });

  it.each([
    ["2024-02-29", 0],
    ["2024-03-01", 100],
    ["2024-03-15", 1500],
    ["2024-03-31", 3100],
    ["2024-04-02", 3100],
  ])("prorates 31.00 of March to %s as %s", (day, due) => {
    expect(prorateToDay(3100, "2024-03-01", "2024-03-31", day)).toBe(due);
  });
});

describe.each(driverFactories)("budgets on the $name road", ({ open }) => {
  it("sets, changes and removes budgets with their rollover, each change one undo step", async () => {
    const { db, ids } = await categoryBooks(open);
    await installUndo(db);
    await setBudget(db, ids.food, 0);
    expect(await undoLabel(db)).toBe("Set budget");
    await setRollover(db, ids.food, true, "2024-03-17");
    expect(await undoLabel(db)).toBe("Turn on rollover");
    await setBudget(db, ids.food, 40000);
    expect(await listBudgets(db)).toEqual([{ category_id: ids.food, amount: 40000, period: "monthly", rollover: 1, rollover_from: "2024-03-01" }]);
    await setBudget(db, ids.food, 480000, "yearly");
    await setBudget(db, ids.food, 40000, "monthly");
    expect(await listBudgets(db)).toEqual([{ category_id: ids.food, amount: 40000, period: "monthly", rollover: 0, rollover_from: null }]);
    await undoLast(db);
    expect((await listBudgets(db))[0]).toMatchObject({ period: "yearly", rollover: 0 });

    const refusals: [() => Promise<void>, string][] = [
      [() => setBudget(db, ids.food, 12.5), "Budget amounts are integer minor units"],
      [() => setBudget(db, 9999, 100), "No such category"],
      [() => setRollover(db, ids.gear, true, "2024-03-01"), "Set a budget first"],
      [() => setRollover(db, ids.food, true, "2024-03-01"), "Only monthly spending budgets can roll over"],
      [() => setBudget(db, ids.salary, 100).then(() => setRollover(db, ids.salary, true, "2024-03-01")), "Only monthly spending budgets can roll over"],
    ];
    for (const [call, message] of refusals) await expect(call()).rejects.toThrow(message);
    await setRollover(db, ids.food, false, "2024-03-01");
    expect(await undoLabel(db)).toBe("Turn off rollover");

    await setBudget(db, ids.food, -1);
    expect(await undoLabel(db)).toBe("Remove budget");
    await setBudget(db, ids.salary, null);
    expect(await listBudgets(db)).toEqual([]);
  });

  it("reports budgets prorated from day counts, nested budgets inside their parent, and unbudgeted spending", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await setBudget(db, ids.food, 50000);
    await setBudget(db, ids.dining, 20000);
    await setBudget(db, ids.gear, 120000, "yearly");
    await setBudget(db, ids.salary, 300000);
    await pay(checking, "2024-03-02", -30000, ids.groceries);
    await pay(checking, "2024-03-05", -12000, ids.dining);
    await pay(checking, "2024-03-12", -5000, ids.gear);
    await pay(checking, "2024-03-20", -8000, ids.hotels);
    await pay(checking, "2024-03-21", -500);
    await pay(checking, "2024-03-25", 310000, ids.salary);
    await pay(checking, "2024-04-03", -1000, ids.dining);
    await pay(checking, "2024-04-04", 1000, ids.groceries);

    const march = await budgetReport(db, "2024-03-01", "2024-03-31");
    expect(rowFigures(march)).toEqual([
      ["Food", "expense", 50000, 0, 42000, 8000, false],
      ["Food:Dining", "expense", 20000, 0, 12000, 8000, true],
      ["Gear", "expense", 10000, 0, 5000, 5000, false],
      ["Salary", "income", 300000, 0, 310000, -10000, false],
    ]);
    expect(march).toMatchObject({ months: 1, totalBudget: 60000, totalSpent: 47000, totalCarry: 0, incomeBudget: 300000, incomeReceived: 310000 });
    expect(march.unbudgeted).toEqual([
      { categoryId: ids.travel, path: "Travel", spent: 8000 },
      { categoryId: null, path: "Uncategorized", spent: 500 },
    ]);
    expect(march.unbudgetedTotal).toBe(8500);

    // 22 days of March: 22/31 of each monthly amount, a twelfth of that of a yearly one. Rounding
    // the months to 0.709677 first would give 17,214.63 for 24,257.00.
    await setBudget(db, ids.food, 2425700);
    const late = await budgetReport(db, "2024-03-10", "2024-03-31");
    expect(late.months).toBe(0.709677);
    expect(late.rows.map((r) => r.budget)).toEqual([1721465, 14194, 7097, 212903]);
    expect((await budgetReport(db, "2024-01-01", "2024-12-31")).rows.find((r) => r.categoryId === ids.gear)?.budget).toBe(120000);

    // In April Food nets to zero and drops out of the spending list; Dining still spent 10.00.
    const april = await budgetReport(db, "2024-04-01", "2024-04-30");
    expect(april.rows.find((r) => r.categoryId === ids.dining)).toMatchObject({ spent: 1000, remaining: 19000 });
    expect(april.unbudgeted).toEqual([]);

    await setBudget(db, ids.gear, 0);
    expect(march.rows[2].ratio).toBe(0.5);
    expect((await budgetReport(db, "2024-03-01", "2024-03-31")).rows.find((r) => r.categoryId === ids.gear)?.ratio).toBe(Infinity);
    expect((await budgetReport(db, "2024-04-01", "2024-04-30")).rows.find((r) => r.categoryId === ids.gear)?.ratio).toBe(0);
  });

  it("keeps spending of a parent that nets to zero: the rows and the unbudgeted spending add up to the period's", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await setBudget(db, ids.dining, 20000);
    await pay(checking, "2024-05-03", -5000, ids.food);
    await pay(checking, "2024-05-09", 5000, ids.dining);
    await pay(checking, "2024-05-11", -700, ids.hotels);
    await pay(checking, "2024-05-12", 700, ids.flights);
    await pay(checking, "2024-05-20", -1200);

    const may = await budgetReport(db, "2024-05-01", "2024-05-31");
    expect(rowFigures(may)).toEqual([["Food:Dining", "expense", 20000, 0, -5000, 25000, false]]);
    expect(may.unbudgeted).toEqual([
      { categoryId: ids.food, path: "Food", spent: 5000 },
      { categoryId: null, path: "Uncategorized", spent: 1200 },
    ]);
    expect(may.totalSpent + may.unbudgetedTotal).toBe(5000 - 5000 + 700 - 700 + 1200);
  });

  it("carries leftovers and overspending across the year's end, and the year's overview leaves them out", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await setBudget(db, ids.food, 10000);
    await setBudget(db, ids.gear, 24000, "yearly");
    await setBudget(db, ids.salary, 250000);
    await setRollover(db, ids.food, true, "2024-11-15");
    await pay(checking, "2024-10-20", -50000, ids.groceries);
    await pay(checking, "2024-11-03", -8000, ids.groceries);
    await pay(checking, "2024-12-10", -9000, ids.dining);
    await pay(checking, "2024-12-11", -4000, ids.groceries);
    await pay(checking, "2025-01-05", -9000, ids.groceries);
    await pay(checking, "2025-01-06", 260000, ids.salary);
    await pay(checking, "2025-03-09", -3000, ids.gear);

    const carries = [];
    for (const month of ["2024-10-01", "2024-11-01", "2024-12-01", "2025-01-01", "2025-02-01", "2025-03-01"]) carries.push(await carryOf(db, ids.food, month));
    expect(carries).toEqual([0, 0, 2000, -1000, 0, 10000]);
    const january = await budgetReport(db, "2025-01-01", "2025-01-31");
    expect(january.rows[0]).toMatchObject({ path: "Food", budget: 10000, carry: -1000, spent: 9000, remaining: 0, ratio: 1 });
    expect(january.totalCarry).toBe(-1000);

    const year = await budgetYear(db, "2025");
    expect(year.map((m) => m.month)).toEqual(Array.from({ length: 12 }, (_, i) => addMonths("2025-01-01", i).slice(0, 7)));
    expect(year.slice(0, 3)).toEqual([
      { month: "2025-01", budget: 12000, spent: 9000, incomeBudget: 250000, income: 260000 },
      { month: "2025-02", budget: 12000, spent: 0, incomeBudget: 250000, income: 0 },
      { month: "2025-03", budget: 12000, spent: 3000, incomeBudget: 250000, income: 0 },
    ]);
    expect(await budgetYearWithReport(db, "2025")).toEqual({ report: await budgetReport(db, "2025-01-01", "2025-12-31"), months: year });
    for (const m of year) {
      const [from, to] = monthBounds(`${m.month}-01`);
      const r = await budgetReport(db, from, to);
      expect(m).toEqual({ month: m.month, budget: r.totalBudget, spent: r.totalSpent, incomeBudget: r.incomeBudget, income: r.incomeReceived });
    }
  });

  it("carries at most the last 60 months", async () => {
    const { db, ids } = await categoryBooks(open);
    await setBudget(db, ids.food, 1000);
    await setRollover(db, ids.food, true, addMonths("2025-06-01", -80));
    expect(await carryOf(db, ids.food, "2025-06-01")).toBe(60 * 1000);
  });

  it("suggests budgets from the monthly average of the last full months", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    const bonus = await ensureCategoryPath(db, "Bonus", true);
    await pay(checking, "2024-01-20", -99999, ids.gear);
    await pay(checking, "2024-02-03", -30000, ids.groceries);
    await pay(checking, "2024-03-03", -40000, ids.groceries);
    await pay(checking, "2024-03-04", -5000, ids.dining);
    await pay(checking, "2024-04-03", -15000, ids.food);
    await pay(checking, "2024-02-10", -10000, ids.travel);
    await pay(checking, "2024-04-10", -20100, ids.hotels);
    await pay(checking, "2024-03-15", 10, bonus);
    await pay(checking, "2024-04-15", 300000, ids.salary);
    await pay(checking, "2024-05-02", -77777, ids.food);
    expect(await suggestBudgets(db, "2024-05-20", 3, 100)).toEqual([
      { categoryId: ids.food, path: "Food", amount: 30000 },
      { categoryId: ids.travel, path: "Travel", amount: 10100 },
    ]);
    expect(await suggestIncomeBudgets(db, "2024-05-20", 3, 100)).toEqual([
      { categoryId: ids.salary, path: "Salary", amount: 100000 },
      { categoryId: bonus, path: "Bonus", amount: 0 },
    ]);
    expect(await suggestBudgets(db, "2024-05-20", 1, 1000)).toEqual([
      { categoryId: ids.travel, path: "Travel", amount: 21000 },
      { categoryId: ids.food, path: "Food", amount: 15000 },
    ]);
  });
});
