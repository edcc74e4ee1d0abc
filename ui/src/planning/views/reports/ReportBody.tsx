// The body of the reports page's active tab, from the loaded figures: the empty card when the period
// has no categorised income or spending (first two tabs), else the tab's report once it is loaded.

import type { GainsGroup } from "../../capitalGains";
import { IncomeExpenseReport } from "./IncomeExpenseReport";
import type { ReportFigures } from "./loadReportFigures";
import { NetWorthReport } from "./NetWorthReport";
import type { LoadedReports, ReportTab } from "./reportExport";
import { SpendingReport } from "./SpendingReport";
import { TaxReport } from "./TaxReport";

interface ReportBodyProps {
  tab: ReportTab;
  loaded: LoadedReports & { figures: ReportFigures };
  group: GainsGroup;
  setGroup: (group: GainsGroup) => void;
  acct: number;
  setAcct: (acct: number) => void;
}

export function ReportBody({ tab, loaded: { figures, nw, tax }, group, setGroup, acct, setAcct }: ReportBodyProps) {
  if (tab === "tax") return tax ? <TaxReport r={tax} group={group} setGroup={setGroup} acct={acct} setAcct={setAcct} /> : null;
  if (tab === "networth") return nw ? <NetWorthReport rows={nw.points} /> : null;
  const empty = figures.spending.length === 0 && figures.ie.every((m) => m.income === 0 && m.expense === 0);
  if (empty) {
    return (
      <div class="card narrow">
        <p>
          No categorised income or spending between {figures.from} and {figures.to}.
        </p>
        <p class="muted">Pick another period above, or import transactions first.</p>
      </div>
    );
  }
  return tab === "spending" ? <SpendingReport rows={figures.spending} /> : <IncomeExpenseReport rows={figures.ie} />;
}
