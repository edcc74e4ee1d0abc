// What "Export CSV" writes for each tab of the reports page: the loaded figures of the tab in the
// base currency (the Form 8949 layout for the tax tab), under the tab's word and the figures' period.

import { form8949Csv } from "../../form8949Csv";
import { categoryCsv, incomeExpenseCsv, netWorthCsv } from "../../reportCsv";
import type { NetWorthFigures, ReportFigures, TaxFigures } from "./loadReportFigures";

export type ReportTab = "spending" | "income" | "networth" | "tax";

export const reportTabs: readonly { tab: ReportTab; label: string }[] = [
  { tab: "spending", label: "Spending by category" },
  { tab: "income", label: "Income vs expense" },
  { tab: "networth", label: "Net worth" },
  { tab: "tax", label: "Capital gains (tax)" },
];

export interface LoadedReports {
  figures?: ReportFigures;
  nw?: NetWorthFigures;
  tax?: TaxFigures;
}

export interface ReportExport {
  fileName: string;
  text: string;
}

const named = (word: string, period: { from: string; to: string }, text: string): ReportExport => ({
  fileName: `${word}-${period.from}-to-${period.to}.csv`,
  text,
});

/** Null while the tab's figures have not loaded. */
export function reportExport(tab: ReportTab, { figures, nw, tax }: LoadedReports, base: string): ReportExport | null {
  if (tab === "spending") return figures ? named("spending", figures, categoryCsv(figures.spending, base)) : null;
  if (tab === "income") return figures ? named("income", figures, incomeExpenseCsv(figures.ie, base)) : null;
  if (tab === "networth") return nw ? named("networth", nw, netWorthCsv(nw.points, base)) : null;
  return tax ? named("capital-gains-8949", tax.report, form8949Csv(tax.report)) : null;
}

/** The loaded figures the tab draws, with the period they belong to; none while they are not loaded. */
export function tabFigures(tab: ReportTab, { figures, nw, tax }: LoadedReports): { from: string; to: string } | undefined {
  if (tab === "networth") return nw;
  return tab === "tax" ? tax?.report : figures;
}
