// Budgets proposed from the last full months (not the current one): each top-level category's
// monthly average, spending rounded up and income rounded down to the step (minor units). They do
// not look at existing budgets; the caller leaves out what it already has.

import { addDays, addMonths } from "../core/dates";
import type { Db } from "../core/db";
import { monthBounds } from "./budgetPeriods";
import { type CategoryTotal, incomeByCategory, spendingByCategory } from "./reportFigures";

export interface BudgetSuggestion {
  categoryId: number;
  path: string;
  amount: number;
}

async function suggest(
  db: Db,
  date: string,
  months: number,
  step: number,
  figures: (db: Db, from: string, to: string) => Promise<CategoryTotal[]>,
  round: (x: number) => number,
): Promise<BudgetSuggestion[]> {
  const current = monthBounds(date)[0];
  const list = await figures(db, addMonths(current, -months), addDays(current, -1));
  return list
    .filter((r) => r.depth === 0 && r.id !== null && r.total > 0)
    .map((r) => ({ categoryId: r.id as number, path: r.path, amount: round(r.total / (months * step)) * step }));
}

export function suggestBudgets(db: Db, date: string, months = 3, step = 100): Promise<BudgetSuggestion[]> {
  return suggest(db, date, months, step, spendingByCategory, Math.ceil);
}

export function suggestIncomeBudgets(db: Db, date: string, months = 3, step = 100): Promise<BudgetSuggestion[]> {
  return suggest(db, date, months, step, incomeByCategory, Math.floor);
}
