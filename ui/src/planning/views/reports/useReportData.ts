// The reports page's figures, kept by period and data version: switching tabs, grouping or account
// never computes them again, and a period shown before in the same version is answered from
// memory. Net worth is loaded once spending and income of the same period are in, so that the page
// shows first; the capital-gains report only on its tab, kept by period, grouping and account.

import { useApp } from "../../../kit/appContext";
import { useKeptAsync } from "../../../kit/useKeptAsync";
import { capitalGainsReport, type GainsGroup } from "../../capitalGains";
import { loadNetWorth, loadReportFigures } from "./loadReportFigures";

export interface ReportChoice {
  from: string;
  to: string;
  /** False while the period is not one the figures can be computed for. */
  valid: boolean;
  taxShown: boolean;
  group: GainsGroup;
  acct: number;
}

export function useReportData({ from, to, valid, taxShown, group, acct }: ReportChoice) {
  const { db, version } = useApp()!;
  const period = `${from}|${to}`;
  const figures = useKeptAsync(() => loadReportFigures(db, from, to), [db, version], period, valid);
  const figuresIn = figures?.from === from && figures.to === to;
  const nw = useKeptAsync(() => loadNetWorth(db, from, to), [db, version], period, valid && figuresIn);
  const tax = useKeptAsync(
    () => capitalGainsReport(db, from, to, { group, accountId: acct || undefined }),
    [db, version],
    `${period}|${group}|${acct}`,
    valid && taxShown,
  );
  return { figures, nw, tax };
}
