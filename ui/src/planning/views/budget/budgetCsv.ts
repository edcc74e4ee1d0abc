// The budget page's export: every row of the shown report, amounts in the base currency.

import type { BudgetReport } from "../../budgetReport";
import { csvAmount, toCsv } from "../../../core/csv";

export function budgetCsv(report: BudgetReport, base: string): string {
  const money = (minor: number) => csvAmount(minor, base);
  return toCsv(
    [
      "Type",
      "Category",
      "Period",
      `Budget per period (${base})`,
      `Budget ${report.from}..${report.to}`,
      "Rolled over",
      "Spent / received",
      "Remaining / still expected",
    ],
    report.rows.map((r) => [r.kind, r.path, r.period, money(r.amount), money(r.budget), r.rollover ? money(r.carry) : "", money(r.spent), money(r.remaining)]),
  );
}

export function budgetFileName(report: BudgetReport): string {
  return `budget-${report.from}-to-${report.to}.csv`;
}
