// The "Reports" page: spending by category, income versus expense, net worth and capital gains over
// one period, each with its chart or tables, exported as CSV and printed (the print stylesheet leaves
// the sidebar and the tools out). Every amount is in the base currency. While the figures of the
// period chosen are read, a line says so, and the figures shown before stay under their own period,
// dimmed and out of reach, with no export.

import { useState } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { exportAndTell } from "../../../kit/exportAndTell";
import { errorMessage } from "../../../core/errorMessage";
import { localToday } from "../../../core/dates";
import { isNative } from "../../../platform/bridge";
import type { GainsGroup } from "../../capitalGains";
import { checkReportPeriod } from "../../reportPeriod";
import { ReportBody } from "./ReportBody";
import { reportExport, type ReportTab, reportTabs, tabFigures } from "./reportExport";
import { ReportPeriodTools } from "./ReportPeriodTools";
import { reportPeriods } from "./reportPeriods";
import { useReportData } from "./useReportData";

// The program's print dialog (GTK's) saves a PDF with its "Print to File" printer; a browser's
// (Chromium's) offers "Save as PDF".
const printTitle = isNative
  ? "Print, or choose “Print to File” in the print dialog to save a PDF"
  : "Print, or choose “Save as PDF” in the print dialog";

/** The model's message when the period cannot be reported on, else null. */
function periodProblem(from: string, to: string): string | null {
  try {
    checkReportPeriod(from, to);
    return null;
  } catch (failure) {
    return errorMessage(failure);
  }
}

export function ReportsView() {
  const { fx, notify } = useApp()!;
  const [tab, setTab] = useState<ReportTab>("spending");
  const [[from, to], setPeriod] = useState(() => {
    const thisYear = reportPeriods(localToday())[0];
    return [thisYear.from, thisYear.to];
  });
  const [group, setGroup] = useState<GainsGroup>("lot");
  const [acct, setAcct] = useState(0);
  const problem = periodProblem(from, to);
  const { loaded, before } = useReportData({ from, to, valid: problem === null, taxShown: tab === "tax", group, acct });
  const shown = tabFigures(tab, loaded);
  const shownBefore = tabFigures(tab, before);

  const exportTab = async () => {
    const file = reportExport(tab, loaded, fx.base);
    if (!file) return;
    await exportAndTell(notify, "Report exported", file.fileName, () => file.text);
  };

  return (
    <div class="page reports">
      <div class="page-head">
        <h1 class="title">Reports</h1>
        <div class="sub">
          {from} → {to}
        </div>
        <div class="tools">
          <ReportPeriodTools from={from} to={to} onPeriod={(f, t) => setPeriod([f, t])} />
          <button disabled={!shown || problem !== null} onClick={() => void exportTab()}>
            Export CSV
          </button>
          <button title={printTitle} onClick={() => window.print()}>
            Print / PDF
          </button>
        </div>
        <div class="seg report-tabs">
          {reportTabs.map((t) => (
            <button key={t.tab} class={t.tab === tab ? "on" : undefined} onClick={() => setTab(t.tab)}>
              {t.label}
            </button>
          ))}
        </div>
      </div>
      <div class="scroll">
        {problem !== null ? (
          <div class="card error narrow">{problem}</div>
        ) : shown ? (
          <ReportBody tab={tab} loaded={loaded} setGroup={setGroup} setAcct={setAcct} />
        ) : (
          <>
            <div class="card reading" role="status">
              Reading {from} → {to}…
            </div>
            {shownBefore && (
              <div class="report-before" inert>
                <h2 class="report-before-head">
                  Still showing {shownBefore.from} → {shownBefore.to}
                </h2>
                <ReportBody tab={tab} loaded={before} setGroup={setGroup} setAcct={setAcct} />
              </div>
            )}
          </>
        )}
      </div>
    </div>
  );
}
