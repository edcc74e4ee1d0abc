// The figures of one period that the reports page loads first: spending by category and income
// versus expense (the empty-card rule of both first tabs reads both), then net worth, whose first
// load may build a file's month-end balances and so comes after the page has something to show;
// capital gains on their own tab, with the choice of account they were read for.

import type { Db } from "../../../core/db";
import { capitalGainsReport, type GainsGroup, type GainsReport } from "../../capitalGains";
import { type CategoryTotal, incomeVsExpense, type MonthTotals, netWorthByMonth, type NetWorthPoint, spendingByCategory } from "../../reportFigures";

export interface ReportFigures {
  from: string;
  to: string;
  spending: CategoryTotal[];
  ie: MonthTotals[];
}

export interface NetWorthFigures {
  from: string;
  to: string;
  points: NetWorthPoint[];
}

export interface TaxFigures {
  /** The investment account the report was read for, 0 for all. */
  acct: number;
  report: GainsReport;
}

export async function loadReportFigures(db: Db, from: string, to: string): Promise<ReportFigures> {
  const [spending, ie] = await Promise.all([spendingByCategory(db, from, to), incomeVsExpense(db, from, to)]);
  return { from, to, spending, ie };
}

export async function loadNetWorth(db: Db, from: string, to: string): Promise<NetWorthFigures> {
  return { from, to, points: await netWorthByMonth(db, from, to) };
}

export async function loadTaxFigures(db: Db, from: string, to: string, group: GainsGroup, acct: number): Promise<TaxFigures> {
  return { acct, report: await capitalGainsReport(db, from, to, { group, accountId: acct || undefined }) };
}
