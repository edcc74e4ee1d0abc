// The reports page's figures, kept by period and data version: switching tabs, grouping or account
// never computes them again, and a period shown before in the same version is answered from
// memory. Net worth is loaded once spending and income of the same period are in, so that the page
// shows first; the capital-gains report only on its tab, kept by period, grouping and account.
// Beside the figures of the period chosen (none while they are read), the page keeps those it showed
// last, each with the period it belongs to, to show while the next are read.

import { useRef } from "preact/hooks";
import { useApp } from "../../../kit/appContext";
import { useKeptAsync } from "../../../kit/useKeptAsync";
import type { GainsGroup } from "../../capitalGains";
import { loadNetWorth, loadReportFigures, loadTaxFigures } from "./loadReportFigures";
import type { LoadedReports } from "./reportExport";

export interface ReportChoice {
  from: string;
  to: string;
  /** False while the period is not one the figures can be computed for. */
  valid: boolean;
  taxShown: boolean;
  group: GainsGroup;
  acct: number;
}

/** The last answer a load gave, kept while the next one is read. */
function useLastAnswer<T>(answer: T | undefined): T | undefined {
  const last = useRef(answer);
  if (answer !== undefined) last.current = answer;
  return last.current;
}

export function useReportData({ from, to, valid, taxShown, group, acct }: ReportChoice): { loaded: LoadedReports; before: LoadedReports } {
  const { db, version } = useApp()!;
  const period = `${from}|${to}`;
  const figures = useKeptAsync(() => loadReportFigures(db, from, to), [db, version], period, valid);
  const figuresIn = figures?.from === from && figures.to === to;
  const nw = useKeptAsync(() => loadNetWorth(db, from, to), [db, version], period, valid && figuresIn);
  const tax = useKeptAsync(() => loadTaxFigures(db, from, to, group, acct), [db, version], `${period}|${group}|${acct}`, valid && taxShown);
  const before = { figures: useLastAnswer(figures), nw: useLastAnswer(nw), tax: useLastAnswer(tax) };
  return { loaded: { figures, nw, tax }, before };
}
