// The body of the reports page's active tab, from loaded figures: the empty card when the period has
// no categorised income or spending (first two tabs), else the tab's report once it is loaded. The
// capital-gains report shows the grouping and account it was read for.

import type { GainsGroup } from "../../capitalGains";
import { IncomeExpenseReport } from "./IncomeExpenseReport";
import { NetWorthReport } from "./NetWorthReport";
import type { LoadedReports, ReportTab } from "./reportExport";
import { SpendingReport } from "./SpendingReport";
import { TaxReport } from "./TaxReport";

interface ReportBodyProps {
  tab: ReportTab;
  loaded: LoadedReports;
  setGroup: (group: GainsGroup) => void;
  setAcct: (acct: number) => void;
}

export function ReportBody({ tab, loaded: { figures, nw, tax }, setGroup, setAcct }: ReportBodyProps) {
  if (tab === "tax") return tax ? <TaxReport r={tax.report} group={tax.report.group} setGroup={setGroup} acct={tax.acct} setAcct={setAcct} /> : null;
  if (tab === "networth") return nw ? <NetWorthReport rows={nw.points} /> : null;
  if (!figures) return null;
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
