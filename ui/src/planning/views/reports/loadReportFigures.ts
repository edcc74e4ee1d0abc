// The three figures every tab of the reports page needs, of one period: spending by category (the
// empty-card rule reads it on the income tab too), income versus expense and net worth.

import type { Db } from "../../../core/db";
import { type CategoryTotal, incomeVsExpense, type MonthTotals, netWorthByMonth, type NetWorthPoint, spendingByCategory } from "../../reportFigures";

export interface ReportFigures {
  from: string;
  to: string;
  spending: CategoryTotal[];
  ie: MonthTotals[];
  nw: NetWorthPoint[];
}

export async function loadReportFigures(db: Db, from: string, to: string): Promise<ReportFigures> {
  const spending = await spendingByCategory(db, from, to);
  const ie = await incomeVsExpense(db, from, to);
  const nw = await netWorthByMonth(db, from, to);
  return { from, to, spending, ie, nw };
}
