import { describe, expect, it } from "vitest";
import { driverFactories } from "../../../platform/testSupport";
import { undoLast } from "../../../core/undo";
import { installUndo, undoLabel } from "../../../core/undoLog";
import { budgetReport } from "../../budgetReport";
import { listBudgets, setBudget } from "../../budgets";
import { categoryBooks } from "../../testBooks";
import { addSuggestedBudgets } from "./addSuggestedBudgets";
import { budgetCsv, budgetFileName } from "./budgetCsv";
import { budgetThisAmount, readNewBudget, readRowAmount } from "./budgetEntry";
import { isCurrentPeriod, periodName, shownPeriod, stepAnchor } from "./shownPeriod";

describe("the budget page's period", () => {
  it.each([
    ["month", "2024-02-01", ["2024-02-01", "2024-02-29"], "February 2024", "2024-01-01", "2024-03-01"],
    ["year", "2024-02-01", ["2024-01-01", "2024-12-31"], "2024", "2023-02-01", "2025-02-01"],
  ] as const)("in the %s mode from %s", (mode, anchor, period, name, before, after) => {
    expect(shownPeriod(mode, anchor)).toEqual(period);
    expect(periodName(mode, anchor)).toBe(name);
    expect([stepAnchor(mode, anchor, -1), stepAnchor(mode, anchor, 1)]).toEqual([before, after]);
  });

  it("draws pace markers only in the month that holds today", () => {
    expect([isCurrentPeriod("month", "2024-03-01", "2024-03-17"), isCurrentPeriod("month", "2024-04-01", "2024-03-17")]).toEqual([true, false]);
    expect(isCurrentPeriod("year", "2024-03-01", "2024-03-17")).toBe(false);
  });
});

describe("the budget page's fields", () => {
  it.each([
    ["", "USD", { amount: null }],
    ["  ", "USD", { amount: null }],
    ["1,250.5", "USD", { amount: 125050 }],
    ["1500", "JPY", { amount: 1500 }],
    ["0", "USD", { amount: 0 }],
    ["-5", "USD", { error: "Enter a positive amount, or clear it to remove the budget" }],
    ["lots", "USD", { error: "Enter a positive amount, or clear it to remove the budget" }],
  ])("a row's text %j in %s reads %j", (text, base, read) => {
    expect(readRowAmount(text, base)).toEqual(read);
  });

  const cats = [
    { id: 1, name: "Food", parent_id: null, is_income: 0, path: "Food" },
    { id: 2, name: "Dining", parent_id: 1, is_income: 0, path: "Food:Dining" },
  ];
  it.each([
    [" food ", "40", { categoryId: 1, amount: 4000 }],
    ["FOOD:dining", "12.5", { categoryId: 2, amount: 1250 }],
    ["  ", "40", { error: "Pick a category" }],
    ["Dining", "40", { error: 'No category named "Dining"' }],
    ["Food", "", { error: "Enter the budget amount" }],
    ["Food", "(3)", { error: "Enter the budget amount" }],
  ])("a new budget for %j of %j reads %j", (category, amount, read) => {
    expect(readNewBudget(cats, category, amount, "USD")).toEqual(read);
  });

  it("proposes an unbudgeted category's monthly average rounded up to a whole unit", () => {
    expect([budgetThisAmount(30_001, 1, 100), budgetThisAmount(360_000, 12, 100), budgetThisAmount(1501, 1, 1)]).toEqual([30_100, 30_000, 1501]);
  });
});

describe.each(driverFactories)("the budget page on the $name road", ({ open }) => {
  it("adds suggestions for the categories without a budget as one step, and then has none left", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await installUndo(db);
    // Three full months before April: 900.00 on groceries, 301.00 on gear, 3 × 2,000.00 of salary.
    for (const month of ["01", "02", "03"]) {
      await pay(checking, `2024-${month}-10`, -30_000, ids.groceries);
      await pay(checking, `2024-${month}-12`, 200_000, ids.salary);
    }
    await pay(checking, "2024-02-20", -30_100, ids.gear);
    await setBudget(db, ids.gear, 5_000);
    expect(await db.tx((t) => addSuggestedBudgets(t, "2024-04-17", 100), "Suggest budgets")).toBe(2);
    expect(await undoLabel(db)).toBe("Suggest budgets");
    const amounts = new Map((await listBudgets(db)).map((b) => [b.category_id, [b.amount, b.period]]));
    expect(amounts).toEqual(
      new Map([
        [ids.gear, [5_000, "monthly"]],
        [ids.food, [30_000, "monthly"]],
        [ids.salary, [200_000, "monthly"]],
      ]),
    );
    await expect(addSuggestedBudgets(db, "2024-04-17", 100)).rejects.toThrow("No unbudgeted spending or income in the last 3 months to base a suggestion on");
    await undoLast(db);
    expect((await listBudgets(db)).map((b) => b.category_id)).toEqual([ids.gear]);
  });

  it("exports the shown rows with the carry of rollover rows only", async () => {
    const { db, checking, ids, pay } = await categoryBooks(open);
    await setBudget(db, ids.food, 40_000);
    await setBudget(db, ids.salary, 1_200_000, "yearly");
    await db.run("UPDATE budgets SET rollover = 1, rollover_from = '2024-02-01' WHERE category_id = ?", [ids.food]);
    await pay(checking, "2024-02-05", -25_000, ids.dining);
    await pay(checking, "2024-03-05", -41_000, ids.groceries);
    await pay(checking, "2024-03-25", 95_000, ids.salary);
    const report = await budgetReport(db, "2024-03-01", "2024-03-31");
    expect(budgetFileName(report)).toBe("budget-2024-03-01-to-2024-03-31.csv");
    expect(budgetCsv(report, "USD").split("\r\n")).toEqual([
      "Type,Category,Period,Budget per period (USD),Budget 2024-03-01..2024-03-31,Rolled over,Spent / received,Remaining / still expected",
      "expense,Food,monthly,400.00,400.00,150.00,410.00,140.00",
      "income,Salary,yearly,12000.00,1000.00,,950.00,50.00",
      "",
    ]);
  });
});
