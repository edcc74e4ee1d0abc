// The budgets table: a planned amount per month or per year for a category, a spending limit for an
// expense category and the income expected for an income category (the category's flag decides,
// never the table). Rollover, which carries leftovers and overspending into later months, belongs to
// monthly spending budgets only. Every change is one undo step.

import type { Db } from "../core/db";
import { monthBounds } from "./budgetPeriods";

export type BudgetPeriod = "monthly" | "yearly";

/** One row of the table as stored. */
export interface BudgetRecord {
  category_id: number;
  amount: number;
  period: BudgetPeriod;
  rollover: number;
  rollover_from: string | null;
}

export function listBudgets(db: Db): Promise<BudgetRecord[]> {
  return db.query<BudgetRecord>("SELECT category_id, amount, period, rollover, rollover_from FROM budgets");
}

// A budget that stays or becomes monthly keeps its rollover; one that becomes yearly loses it.
const upsertBudgetSql = [
  "INSERT INTO budgets (category_id, amount, period) VALUES (?,?,?) ON CONFLICT(category_id) DO UPDATE SET",
  "amount = excluded.amount, period = excluded.period,",
  "rollover = CASE WHEN excluded.period = 'monthly' THEN rollover ELSE 0 END,",
  "rollover_from = CASE WHEN excluded.period = 'monthly' THEN rollover_from ELSE NULL END",
].join(" ");

/** Creates or changes the category's budget; an absent or negative amount removes it. */
export async function setBudget(db: Db, categoryId: number, amount: number | null | undefined, period: BudgetPeriod = "monthly"): Promise<void> {
  if (amount != null && !Number.isInteger(amount)) throw new Error("Budget amounts are integer minor units");
  const remove = amount == null || amount < 0;
  await db.tx(
    async (t) => {
      if (!(await t.get("SELECT is_income FROM categories WHERE id = ?", [categoryId]))) throw new Error("No such category");
      if (remove) await t.run("DELETE FROM budgets WHERE category_id = ?", [categoryId]);
      else await t.run(upsertBudgetSql, [categoryId, amount, period]);
    },
    remove ? "Remove budget" : "Set budget",
  );
}

/** Turns rollover on from the month of `date`, or off. */
export async function setRollover(db: Db, categoryId: number, on: boolean, date: string): Promise<void> {
  await db.tx(
    async (t) => {
      const budget = await t.get<{ period: BudgetPeriod; is_income: number }>(
        "SELECT b.period, c.is_income FROM budgets b JOIN categories c ON c.id = b.category_id WHERE b.category_id = ?",
        [categoryId],
      );
      if (!budget) throw new Error("Set a budget first");
      if (on && (budget.period !== "monthly" || budget.is_income === 1)) throw new Error("Only monthly spending budgets can roll over");
      await t.run("UPDATE budgets SET rollover = ?, rollover_from = ? WHERE category_id = ?", [on ? 1 : 0, on ? monthBounds(date)[0] : null, categoryId]);
    },
    on ? "Turn on rollover" : "Turn off rollover",
  );
}
