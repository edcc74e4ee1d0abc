// What the budget page reads from its fields: a row's amount (blank removes the budget), a new
// budget's category and amount, and the amount "Budget this" proposes. Amounts are typed in the
// base currency.

import type { CategoryRow } from "../../../core/categories";
import { amountLimitError, parseTypedMoney } from "../../../core/money";
import { findNamed } from "../../../core/nameIndex";

export type Reading<T> = T | { error: string };

/** A blank text removes the budget (null); otherwise a non-negative amount in minor units. */
export function readRowAmount(text: string, base: string): Reading<{ amount: number | null }> {
  if (text.trim() === "") return { amount: null };
  const amount = parseTypedMoney(text, base);
  if (amount === null || amount < 0) return { error: amountLimitError(text, base) ?? "Enter a positive amount, or clear it to remove the budget" };
  return { amount };
}

/** The category whose path is the text (trimmed, found as names are found) and the amount to budget. */
export function readNewBudget(cats: readonly CategoryRow[], categoryText: string, amountText: string, base: string): Reading<{ categoryId: number; amount: number }> {
  const category = findNamed(cats, categoryText, (c) => c.path);
  if (!category) return { error: categoryText.trim() === "" ? "Pick a category" : `No category named "${categoryText}"` };
  const amount = parseTypedMoney(amountText, base);
  if (amount === null || amount < 0) return { error: amountLimitError(amountText, base) ?? "Enter the budget amount" };
  return { categoryId: category.id, amount };
}

/** A monthly budget for spending outside every budget: its monthly average rounded up to a whole unit. */
export function budgetThisAmount(spent: number, months: number, unit: number): number {
  return Math.ceil(spent / months / unit) * unit;
}
