// The month-by-month overview of a budget year: each month's budgets and spending, planned and
// received income. Carries are not part of a month's budget, so none are computed; the year's
// spending and income come from one grouped query each, not from twelve reports, and the year's
// own report is summed from them rather than read again.

import type { Db } from "../core/db";
import { monthBounds } from "./budgetPeriods";
import { type BudgetReport, budgetReportOf, budgetRows, budgetTotals } from "./budgetReport";
import { listBudgets } from "./budgets";
import { categorySumsByMonth, figuresOfMonths } from "./reportFigures";
import { periodMonths } from "./reportPeriod";

export interface BudgetMonth {
  month: string;
  budget: number;
  spent: number;
  incomeBudget: number;
  income: number;
}

const none: ReadonlyMap<number, number> = new Map();

/** The year's reads: its budgets, and its spending and income month by month. */
async function yearReads(db: Db, year: string | number) {
  const from = `${year}-01-01`;
  const to = `${year}-12-31`;
  // The reads travel together: in the desktop program each round to the host costs frames.
  const [budgets, spent, received] = await Promise.all([
    listBudgets(db),
    categorySumsByMonth(db, from, to, "expense"),
    categorySumsByMonth(db, from, to, "income"),
  ]);
  return { from, to, cats: spent.cats, budgets, spent: spent.sums, received: received.sums };
}

function monthsOf({ from, to, cats, budgets, spent, received }: Awaited<ReturnType<typeof yearReads>>): BudgetMonth[] {
  return periodMonths(from, to).map((month) => {
    const [first, last] = monthBounds(`${month}-01`);
    const f = { cats, budgets, spent: spent.get(month)?.total ?? none, received: received.get(month)?.total ?? none, carries: none };
    const t = budgetTotals(budgetRows(f, first, last));
    return { month, budget: t.totalBudget, spent: t.totalSpent, incomeBudget: t.incomeBudget, income: t.incomeReceived };
  });
}

/** Twelve months, January to December of the year ("YYYY"). */
export async function budgetYear(db: Db, year: string | number): Promise<BudgetMonth[]> {
  return monthsOf(await yearReads(db, year));
}

/** The year's budget report and its twelve months, from one reading of the year. */
export async function budgetYearWithReport(db: Db, year: string | number): Promise<{ report: BudgetReport; months: BudgetMonth[] }> {
  const reads = await yearReads(db, year);
  const { from, to, cats, budgets, spent, received } = reads;
  const spending = figuresOfMonths(cats, spent, "expense");
  const report = await budgetReportOf(db, from, to, { cats, budgets, spending, received: figuresOfMonths(cats, received, "income").totals });
  return { report, months: monthsOf(reads) };
}
