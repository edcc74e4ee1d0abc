// "Suggest budgets": monthly budgets for every category without one, from the average of the last
// three full months before today (spending rounded up, income down, to a whole unit of the base
// currency). Meant to run inside one labelled change, so that all of them are one undo step.

import type { Db } from "../../../core/db";
import { countText } from "../../../kit/countText";
import { listBudgets, setBudget } from "../../budgets";
import { suggestBudgets, suggestIncomeBudgets } from "../../suggestBudgets";

const suggestionMonths = 3;

/** Answers how many budgets were added; throws the user's message when there is nothing to add. */
export async function addSuggestedBudgets(db: Db, today: string, unit: number): Promise<number> {
  const budgeted = new Set((await listBudgets(db)).map((b) => b.category_id));
  const found = [
    ...(await suggestBudgets(db, today, suggestionMonths, unit)),
    ...(await suggestIncomeBudgets(db, today, suggestionMonths, unit)),
  ].filter((s) => !budgeted.has(s.categoryId));
  if (found.length === 0) throw new Error("No unbudgeted spending or income in the last 3 months to base a suggestion on");
  for (const s of found) await setBudget(db, s.categoryId, s.amount, "monthly");
  return found.length;
}

export function suggestionsAddedText(count: number): string {
  return `Added ${countText(count, "budget", "budgets")} from your average monthly spending (Ctrl+Z to undo)`;
}
