// What "Export CSV" writes for each tab of the reports page: the loaded figures of the tab in the
// base currency (the Form 8949 layout for the tax tab), under the tab's word and the period.

import type { GainsReport } from "../../capitalGains";
import { form8949Csv } from "../../form8949Csv";
import { categoryCsv, incomeExpenseCsv, netWorthCsv } from "../../reportCsv";
import type { ReportFigures } from "./loadReportFigures";

export type ReportTab = "spending" | "income" | "networth" | "tax";

export const reportTabs: readonly { tab: ReportTab; label: string }[] = [
  { tab: "spending", label: "Spending by category" },
  { tab: "income", label: "Income vs expense" },
  { tab: "networth", label: "Net worth" },
  { tab: "tax", label: "Capital gains (tax)" },
];

const fileWords: Record<ReportTab, string> = { spending: "spending", income: "income", networth: "networth", tax: "capital-gains-8949" };

export interface ReportExport {
  fileName: string;
  text: string;
}

/** Null when the tab has nothing loaded to write (the tax report of another tab's load). */
export function reportExport(tab: ReportTab, figures: ReportFigures, tax: GainsReport | null | undefined, base: string): ReportExport | null {
  const text =
    tab === "spending"
      ? categoryCsv(figures.spending, base)
      : tab === "income"
        ? incomeExpenseCsv(figures.ie, base)
        : tab === "networth"
          ? netWorthCsv(figures.nw, base)
          : tax
            ? form8949Csv(tax)
            : "";
  return text === "" ? null : { fileName: `${fileWords[tab]}-${figures.from}-to-${figures.to}.csv`, text };
}
