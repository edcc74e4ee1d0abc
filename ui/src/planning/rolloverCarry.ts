// What monthly spending budgets with rollover carry into a period: for every month since rollover
// was turned on (at most the last 60), the budget's current amount less that month's spending of the
// category and its subcategories. The carry has no limit either way and is negative after
// overspending. All months come from one grouped query.

import { addDays, addMonths } from "../core/dates";
import type { Db } from "../core/db";
import { monthBounds } from "./budgetPeriods";
import type { BudgetRecord } from "./budgets";
import { categoryTotalsByMonth } from "./reportFigures";
import { periodMonths } from "./reportPeriod";

/** The most months a carry reaches back. */
export const carryMonths = 60;

/** Category id → the carry into the period starting at `from`, for the rollover budgets among `budgets`. */
export async function rolloverCarry(db: Db, budgets: readonly BudgetRecord[], from: string): Promise<Map<number, number>> {
  const periodMonth = monthBounds(from)[0];
  const rolling = budgets.filter((b) => b.rollover === 1 && b.period === "monthly" && b.rollover_from !== null && b.rollover_from < periodMonth);
  const carry = new Map<number, number>();
  if (rolling.length === 0) return carry;
  const earliest = rolling.reduce((min, b) => ((b.rollover_from as string) < min ? (b.rollover_from as string) : min), periodMonth);
  const floor = addMonths(periodMonth, -carryMonths);
  const first = monthBounds(earliest < floor ? floor : earliest)[0];
  const last = addDays(periodMonth, -1);
  const spent = await categoryTotalsByMonth(db, first, last, "expense", rolling.map((b) => b.category_id));
  for (const month of periodMonths(first, last)) {
    const totals = spent.get(month);
    for (const b of rolling) {
      if ((b.rollover_from as string).slice(0, 7) > month) continue;
      carry.set(b.category_id, (carry.get(b.category_id) ?? 0) + b.amount - (totals?.get(b.category_id) ?? 0));
    }
  }
  return carry;
}
