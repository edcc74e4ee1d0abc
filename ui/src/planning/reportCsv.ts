// The reports' exports: spending by category, income versus expense by month and net worth at month
// ends, each in the currency the report was computed in, named in the amount headers.

import { csvAmount, toCsv } from "../core/csv";
import type { CategoryTotal, MonthTotals, NetWorthPoint } from "./reportFigures";

export function categoryCsv(rows: readonly CategoryTotal[], cur: string): string {
  return toCsv(
    ["Category", "Level", `Own (${cur})`, `Total incl. subcategories (${cur})`],
    rows.map((r) => [r.path, r.depth, csvAmount(r.amount, cur), csvAmount(r.total, cur)]),
  );
}

export function incomeExpenseCsv(rows: readonly MonthTotals[], cur: string): string {
  return toCsv(
    ["Month", `Income (${cur})`, `Expense (${cur})`, `Net (${cur})`],
    rows.map((r) => [r.month, csvAmount(r.income, cur), csvAmount(r.expense, cur), csvAmount(r.income - r.expense, cur)]),
  );
}

export function netWorthCsv(rows: readonly NetWorthPoint[], cur: string): string {
  return toCsv(
    ["Date", `Assets (${cur})`, `Liabilities (${cur})`, `Net worth (${cur})`],
    rows.map((r) => [r.date, csvAmount(r.assets, cur), csvAmount(r.liabilities, cur), csvAmount(r.net, cur)]),
  );
}
