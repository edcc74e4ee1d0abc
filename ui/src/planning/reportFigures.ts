// The report figures in minor units of the base currency: spending and income by category, income
// versus expense by month, and net worth by month. Foreign amounts convert at the rate of each
// transaction's date (net worth: of each point); base-currency rows are summed across all dates.
//
// Transfers between the user's own accounts count nowhere, and neither does the uncategorised cash
// side of an investment entry. Closed accounts count like open ones.

import { type AccountType, owedTypes } from "../core/accounts";
import { monthEnd } from "../core/dates";
import type { Db } from "../core/db";
import { type FxConverter, loadFx } from "../core/fx";
import { type CategoryRow, listCategories } from "../core/categories";
import { holdingValuesAt } from "../investments/holdings";
import { checkReportPeriod, periodMonths } from "./reportPeriod";
import { ensureBalanceSnapshots, ensureSnapshotsAt, snapshotBalancesAt } from "../core/snapshots";

// The report split set: every split dated ?1..?2 of an existing account, and every inline transaction
// as one split of its own; transfers and the uncategorised cash of investment entries left out. Each
// kind of split is grouped where it is read, one SELECT each joined by UNION ALL, so that SQLite
// neither materialises the set nor joins it back to its transactions. In the SQL of a query,
// {category} and {amount} stand for the split's; `t` is the transaction, `a` its account and `c`
// the category. ?3 is the base currency.
const splitKinds = [
  { category: "s.category_id", amount: "s.amount", from: "transactions t JOIN splits s ON s.txn_id = t.id", only: "s.transfer_account_id IS NULL" },
  { category: "t.category_id", amount: "t.amount", from: "transactions t", only: "t.inl = 1" },
];

interface ReportQuery {
  select: string;
  where?: string;
  groupBy: string;
  /**
   * Only the categories of the JSON list of ids in ?4. Their splits are then read through the
   * category index and the inline transactions in one pass, instead of every transaction of the
   * period through the account and date index.
   */
  within?: boolean;
}

function reportSql(q: ReportQuery): string {
  const dates = q.within ? "t.date BETWEEN ?1 AND ?2" : "t.account_id IN (SELECT id FROM accounts) AND t.date BETWEEN ?1 AND ?2";
  return splitKinds
    .map((k) =>
      [
        `SELECT ${q.select}`,
        `FROM ${k.from} JOIN accounts a ON a.id = t.account_id LEFT JOIN categories c ON c.id = {category}`,
        `WHERE ${k.only} AND ${dates} AND NOT ({category} IS NULL AND t.inv_id IS NOT NULL)`,
        q.where ? `AND ${q.where}` : "",
        q.within ? "AND {category} IN (SELECT value FROM json_each(?4))" : "",
        `GROUP BY ${q.groupBy}`,
      ]
        .filter((line) => line !== "")
        .join("\n")
        .replaceAll("{category}", k.category)
        .replaceAll("{amount}", k.amount),
    )
    .join("\nUNION ALL\n");
}

// Base-currency rows group across dates (the empty date), others per transaction date.
const rateDate = "CASE WHEN a.currency = ?3 THEN '' ELSE t.date END";

export interface CategoryTotal {
  id: number | null;
  path: string;
  depth: number;
  amount: number;
  total: number;
}

export interface MonthTotals {
  month: string;
  income: number;
  expense: number;
}

export interface NetWorthPoint {
  date: string;
  assets: number;
  liabilities: number;
  net: number;
}

export type CategoryKind = "expense" | "income";

const toBase = (fx: FxConverter, minor: number, cur: string, date: string) => fx.toBase(minor, cur, date || undefined);

export interface CategorySums {
  /** Own totals by category; null for uncategorised. */
  own: Map<number | null, number>;
  /** Own plus all descendants, for every category (none left out). */
  total: Map<number, number>;
}

/** The ids of the categories and all their descendants. */
function subtrees(cats: readonly CategoryRow[], roots: readonly number[]): number[] {
  const ids = new Set(roots);
  for (let size = 0; size !== ids.size; ) {
    size = ids.size;
    for (const c of cats) if (c.parent_id !== null && ids.has(c.parent_id)) ids.add(c.id);
  }
  return [...ids];
}

/**
 * The category sums of the period, by "YYYY-MM" when byMonth (months without rows absent), else
 * under the one key "". One grouped query, whatever the number of months. With `within`, only
 * those categories and their descendants are read, and only their totals are true.
 */
async function categorySums(
  db: Db,
  from: string,
  to: string,
  kind: CategoryKind,
  byMonth: boolean,
  within?: readonly number[],
): Promise<{ cats: CategoryRow[]; sums: Map<string, CategorySums> }> {
  checkReportPeriod(from, to);
  const [cats, fx] = await Promise.all([listCategories(db), loadFx(db)]);
  const sign = kind === "expense" ? "-" : "";
  const month = byMonth ? "substr(t.date, 1, 7)" : "''";
  const sql = reportSql({
    select: `${month} AS m, {category} AS id, ${sign}SUM({amount}) AS sum, a.currency AS cur, ${rateDate} AS d`,
    where: kind === "expense" ? "COALESCE(c.is_income, 0) = 0" : "c.is_income = 1",
    groupBy: "m, {category}, a.currency, d",
    within: within !== undefined,
  });
  const params = [from, to, fx.base, ...(within ? [JSON.stringify(subtrees(cats, within))] : [])];
  const rows = await db.query<{ m: string; id: number | null; sum: number; cur: string; d: string }>(sql, params);
  const owns = new Map<string, Map<number | null, number>>(byMonth ? [] : [["", new Map()]]);
  for (const r of rows) {
    let own = owns.get(r.m);
    if (!own) owns.set(r.m, (own = new Map()));
    own.set(r.id, (own.get(r.id) ?? 0) + toBase(fx, r.sum, r.cur, r.d));
  }
  return { cats, sums: new Map([...owns].map(([key, own]) => [key, withTotals(cats, own)])) };
}

/** Each category's own sums with its totals (own plus descendants). */
function withTotals(cats: readonly CategoryRow[], own: Map<number | null, number>): CategorySums {
  const parent = new Map(cats.map((c) => [c.id, c.parent_id]));
  const total = new Map(cats.map((c) => [c.id, 0]));
  for (const [id, amount] of own) {
    for (let at: number | null | undefined = id; at != null; at = parent.get(at)) total.set(at, (total.get(at) ?? 0) + amount);
  }
  return { own, total };
}

/**
 * The categories with a non-zero total, depth first, siblings by total descending (equal totals in
 * path order); a category at zero is left out with its subtree. Uncategorised spending comes last.
 */
function categoryList(cats: readonly CategoryRow[], { own, total }: CategorySums, kind: CategoryKind): CategoryTotal[] {
  const out: CategoryTotal[] = [];
  const emit = (parentId: number | null, depth: number) => {
    const children = cats
      .filter((c) => c.parent_id === parentId && total.get(c.id) !== 0)
      .sort((a, b) => (total.get(b.id) as number) - (total.get(a.id) as number));
    for (const c of children) {
      out.push({ id: c.id, path: c.path, depth, amount: own.get(c.id) ?? 0, total: total.get(c.id) as number });
      emit(c.id, depth + 1);
    }
  };
  emit(null, 0);
  const uncategorised = own.get(null) ?? 0;
  if (kind === "expense" && uncategorised !== 0) {
    out.push({ id: null, path: "Uncategorized", depth: 0, amount: uncategorised, total: uncategorised });
  }
  return out;
}

export interface CategoryFigures {
  /** The category list of the report. */
  list: CategoryTotal[];
  /**
   * Every category's total (own plus descendants), none left out: what a budget has spent even when
   * an ancestor nets to zero and so drops out of the list.
   */
  totals: Map<number, number>;
  /** Every category's own total (null for uncategorised), none left out. */
  own: Map<number | null, number>;
}

export async function categoryFigures(db: Db, from: string, to: string, kind: CategoryKind): Promise<CategoryFigures> {
  const { cats, sums } = await categorySums(db, from, to, kind, false);
  return figuresOf(cats, sums.get("") as CategorySums, kind);
}

function figuresOf(cats: readonly CategoryRow[], period: CategorySums, kind: CategoryKind): CategoryFigures {
  return { list: categoryList(cats, period, kind), totals: period.total, own: period.own };
}

/**
 * The period's figures from its months' sums (categorySumsByMonth): what categoryFigures answers,
 * without reading the period again. Converted amounts are whole minor units, so they add up alike.
 */
export function figuresOfMonths(cats: readonly CategoryRow[], months: ReadonlyMap<string, CategorySums>, kind: CategoryKind): CategoryFigures {
  const own = new Map<number | null, number>();
  for (const month of months.values()) for (const [id, amount] of month.own) own.set(id, (own.get(id) ?? 0) + amount);
  return figuresOf(cats, withTotals(cats, own), kind);
}

export async function categoryTotalsById(db: Db, from: string, to: string, kind: CategoryKind): Promise<Map<number, number>> {
  return (await categoryFigures(db, from, to, kind)).totals;
}

/**
 * Each month's category totals ("YYYY-MM" → category id → total); months without rows are absent.
 * Given `within`, only the totals of those categories and their descendants are read.
 */
/** Each month's category sums ("YYYY-MM"; months without rows absent), with the categories they were read with. */
export function categorySumsByMonth(
  db: Db,
  from: string,
  to: string,
  kind: CategoryKind,
): Promise<{ cats: CategoryRow[]; sums: Map<string, CategorySums> }> {
  return categorySums(db, from, to, kind, true);
}

export async function categoryTotalsByMonth(
  db: Db,
  from: string,
  to: string,
  kind: CategoryKind,
  within?: readonly number[],
): Promise<Map<string, Map<number, number>>> {
  const { sums } = await categorySums(db, from, to, kind, true, within);
  return new Map([...sums].map(([month, s]) => [month, s.total]));
}

export async function categoryTotals(db: Db, from: string, to: string, kind: CategoryKind): Promise<CategoryTotal[]> {
  return (await categoryFigures(db, from, to, kind)).list;
}

export const spendingByCategory = (db: Db, from: string, to: string) => categoryTotals(db, from, to, "expense");

export const incomeByCategory = (db: Db, from: string, to: string) => categoryTotals(db, from, to, "income");

/** One row per calendar month of the period; an uncategorised deposit counts as income here. */
export async function incomeVsExpense(db: Db, from: string, to: string): Promise<MonthTotals[]> {
  checkReportPeriod(from, to);
  const fx = await loadFx(db);
  const isIncome = "c.is_income = 1 OR ({category} IS NULL AND {amount} > 0)";
  const rows = await db.query<{ m: string; cur: string; d: string; income: number; expense: number }>(
    reportSql({
      select: [
        `substr(t.date, 1, 7) AS m, a.currency AS cur, ${rateDate} AS d,`,
        `SUM(CASE WHEN ${isIncome} THEN {amount} ELSE 0 END) AS income,`,
        `-SUM(CASE WHEN ${isIncome} THEN 0 ELSE {amount} END) AS expense`,
      ].join(" "),
      groupBy: "m, a.currency, d",
    }),
    [from, to, fx.base],
  );
  const months = new Map(periodMonths(from, to).map((month) => [month, { month, income: 0, expense: 0 }]));
  for (const r of rows) {
    const totals = months.get(r.m);
    if (!totals) continue;
    totals.income += toBase(fx, r.income, r.cur, r.d);
    totals.expense += toBase(fx, r.expense, r.cur, r.d);
  }
  return [...months.values()];
}

/**
 * One point per month end of the period (the last at `to`): every account's balance plus the market
 * value of its holdings, converted at the point's rate. A negative credit, loan or liability account
 * adds to liabilities; every other value, negative ones included, to assets.
 */
export async function netWorthByMonth(db: Db, from: string, to: string): Promise<NetWorthPoint[]> {
  checkReportPeriod(from, to);
  const points = periodMonths(from, to).map((m) => {
    const end = monthEnd(`${m}-01`);
    return end < to ? end : to;
  });
  const fx = await loadFx(db);
  const accounts = await db.query<{ id: number; type: AccountType; currency: string }>("SELECT id, type, currency FROM accounts");
  await ensureBalanceSnapshots(db, to);
  await ensureSnapshotsAt(db, points);
  const holdings = await holdingValuesAt(db, points);
  const balances = await snapshotBalancesAt(db, points);
  return points.map((date, i) => {
    let assets = 0;
    let liabilities = 0;
    for (const a of accounts) {
      const value = fx.toBase((balances[i].get(a.id) ?? 0) + (holdings.get(a.id)?.[i] ?? 0), a.currency, date);
      if (value < 0 && owedTypes.includes(a.type)) liabilities -= value;
      else assets += value;
    }
    return { date, assets, liabilities, net: assets - liabilities };
  });
}
