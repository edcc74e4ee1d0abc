// The budget report of a period: each budget prorated to the period, what its category and the
// subcategories spent or received, the carry of rollover budgets, the totals, and the spending that
// no budget covers. Amounts are minor units of the base currency. A budget whose ancestor also has a
// budget is nested: its money is already in the ancestor's figures, so totals count the ancestor only.

import { type CategoryRow, listCategories } from "../core/categories";
import type { Db } from "../core/db";
import { monthsCovered, prorateBudget } from "./budgetPeriods";
import { type BudgetPeriod, type BudgetRecord, listBudgets } from "./budgets";
import { type CategoryFigures, type CategoryKind, categoryFigures, categoryTotalsById } from "./reportFigures";
import { rolloverCarry } from "./rolloverCarry";

export interface BudgetRow {
  categoryId: number;
  path: string;
  depth: number;
  period: BudgetPeriod;
  kind: CategoryKind;
  rollover: boolean;
  carry: number;
  amount: number;
  budget: number;
  spent: number;
  remaining: number;
  ratio: number;
  nested: boolean;
}

export interface UnbudgetedRow {
  categoryId: number | null;
  path: string;
  spent: number;
}

export interface BudgetTotals {
  totalBudget: number;
  totalSpent: number;
  totalCarry: number;
  incomeBudget: number;
  incomeReceived: number;
}

export interface BudgetReport extends BudgetTotals {
  from: string;
  to: string;
  months: number;
  rows: BudgetRow[];
  unbudgeted: UnbudgetedRow[];
  unbudgetedTotal: number;
}

/** What the rows of one period are built from. */
export interface BudgetFigures {
  cats: readonly CategoryRow[];
  budgets: readonly BudgetRecord[];
  /** Every expense category's total in the period, subcategories included. */
  spent: ReadonlyMap<number, number>;
  /** Every income category's total in the period, subcategories included. */
  received: ReadonlyMap<number, number>;
  carries: ReadonlyMap<number, number>;
}

function ancestorsOf(cats: readonly CategoryRow[]): (id: number) => number[] {
  const parent = new Map(cats.map((c) => [c.id, c.parent_id]));
  return (id) => {
    const up: number[] = [];
    for (let at = parent.get(id); at != null; at = parent.get(at)) up.push(at);
    return up;
  };
}

/** One row per budget whose category exists: expense rows first, then income, each by path. */
export function budgetRows(f: BudgetFigures, from: string, to: string): BudgetRow[] {
  const byId = new Map(f.cats.map((c) => [c.id, c]));
  const budgeted = new Set(f.budgets.map((b) => b.category_id));
  const ancestors = ancestorsOf(f.cats);
  const rows: BudgetRow[] = [];
  for (const b of f.budgets) {
    const cat = byId.get(b.category_id);
    if (!cat) continue;
    const kind: CategoryKind = cat.is_income === 1 ? "income" : "expense";
    const rollover = kind === "expense" && b.period === "monthly" && b.rollover === 1;
    const carry = rollover ? (f.carries.get(cat.id) ?? 0) : 0;
    const budget = prorateBudget(b.amount, b.period, from, to);
    const spent = (kind === "expense" ? f.spent : f.received).get(cat.id) ?? 0;
    const available = budget + carry;
    const up = ancestors(cat.id);
    rows.push({
      categoryId: cat.id,
      path: cat.path,
      depth: up.length,
      period: b.period,
      kind,
      rollover,
      carry,
      amount: b.amount,
      budget,
      spent,
      remaining: available - spent,
      ratio: available > 0 ? spent / available : spent > 0 ? Infinity : 0,
      nested: up.some((id) => budgeted.has(id)),
    });
  }
  return rows.sort((a, b) => (a.kind === b.kind ? a.path.localeCompare(b.path) : a.kind === "expense" ? -1 : 1));
}

/** The sums over the rows that are not nested. */
export function budgetTotals(rows: readonly BudgetRow[]): BudgetTotals {
  const totals: BudgetTotals = { totalBudget: 0, totalSpent: 0, totalCarry: 0, incomeBudget: 0, incomeReceived: 0 };
  for (const r of rows) {
    if (r.nested) continue;
    if (r.kind === "expense") {
      totals.totalBudget += r.budget;
      totals.totalSpent += r.spent;
      totals.totalCarry += r.carry;
    } else {
      totals.incomeBudget += r.budget;
      totals.incomeReceived += r.spent;
    }
  }
  return totals;
}

/**
 * Spending outside every budget, by top-level category (null for uncategorised), largest first:
 * each category's own spending, unless it or an ancestor has a budget. Read from the own totals,
 * never the report list: a parent that nets to zero drops out of that list with its subtree, and the
 * rows plus this must always add up to the period's spending.
 */
function unbudgetedSpending(cats: readonly CategoryRow[], budgets: readonly BudgetRecord[], own: ReadonlyMap<number | null, number>): UnbudgetedRow[] {
  const byId = new Map(cats.map((c) => [c.id, c]));
  const budgeted = new Set(budgets.map((b) => b.category_id));
  const ancestors = ancestorsOf(cats);
  const entries = new Map<number | null, UnbudgetedRow>();
  for (const [id, amount] of own) {
    if (amount === 0) continue;
    let key: number | null = null;
    if (id !== null) {
      const up = ancestors(id);
      if (budgeted.has(id) || up.some((at) => budgeted.has(at))) continue;
      key = up.length === 0 ? id : up[up.length - 1];
    }
    const entry = entries.get(key) ?? { categoryId: key, path: key === null ? "Uncategorized" : (byId.get(key)?.path ?? ""), spent: 0 };
    entry.spent += amount;
    entries.set(key, entry);
  }
  return [...entries.values()].filter((e) => e.spent !== 0).sort((a, b) => b.spent - a.spent || a.path.localeCompare(b.path));
}

export async function budgetReport(db: Db, from: string, to: string): Promise<BudgetReport> {
  // The reads travel together: in the desktop program each round to the host costs frames.
  const [cats, budgets, spending, received] = await Promise.all([
    listCategories(db),
    listBudgets(db),
    categoryFigures(db, from, to, "expense"),
    categoryTotalsById(db, from, to, "income"),
  ]);
  return budgetReportOf(db, from, to, { cats, budgets, spending, received });
}

/** The period's spending and income as read for a budget report. */
export interface BudgetReads {
  cats: CategoryRow[];
  budgets: BudgetRecord[];
  spending: CategoryFigures;
  received: ReadonlyMap<number, number>;
}

/** The report from figures already read; only the rollover carries are read here. */
export async function budgetReportOf(db: Db, from: string, to: string, { cats, budgets, spending, received }: BudgetReads): Promise<BudgetReport> {
  const isExpense = new Map(cats.map((c) => [c.id, c.is_income !== 1]));
  const carries = await rolloverCarry(db, budgets.filter((b) => isExpense.get(b.category_id) === true), from);
  const rows = budgetRows({ cats, budgets, spent: spending.totals, received, carries }, from, to);
  const unbudgeted = unbudgetedSpending(cats, budgets, spending.own);
  return {
    from,
    to,
    months: monthsCovered(from, to),
    rows,
    ...budgetTotals(rows),
    unbudgeted,
    unbudgetedTotal: unbudgeted.reduce((sum, e) => sum + e.spent, 0),
  };
}
