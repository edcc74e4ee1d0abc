// The month-by-month overview of a budget year: each month's budgets and spending, planned and
// received income. Carries are not part of a month's budget, so none are computed; the year's
// spending and income come from one grouped query each, not from twelve reports.

import { listCategories } from "../core/categories";
import type { Db } from "../core/db";
import { monthBounds } from "./budgetPeriods";
import { budgetRows, budgetTotals } from "./budgetReport";
import { listBudgets } from "./budgets";
import { categoryTotalsByMonth } from "./reportFigures";
import { periodMonths } from "./reportPeriod";

export interface BudgetMonth {
  month: string;
  budget: number;
  spent: number;
  incomeBudget: number;
  income: number;
}

const none: ReadonlyMap<number, number> = new Map();

/** Twelve months, January to December of the year ("YYYY"). */
export async function budgetYear(db: Db, year: string | number): Promise<BudgetMonth[]> {
  const from = `${year}-01-01`;
  const to = `${year}-12-31`;
  // The reads travel together: in the desktop program each round to the host costs frames.
  const [cats, budgets, spent, received] = await Promise.all([
    listCategories(db),
    listBudgets(db),
    categoryTotalsByMonth(db, from, to, "expense"),
    categoryTotalsByMonth(db, from, to, "income"),
  ]);
  return periodMonths(from, to).map((month) => {
    const [first, last] = monthBounds(`${month}-01`);
    const rows = budgetRows({ cats, budgets, spent: spent.get(month) ?? none, received: received.get(month) ?? none, carries: none }, first, last);
    const t = budgetTotals(rows);
    return { month, budget: t.totalBudget, spent: t.totalSpent, incomeBudget: t.incomeBudget, income: t.incomeReceived };
  });
}
