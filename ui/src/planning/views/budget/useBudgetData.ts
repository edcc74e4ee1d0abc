// The budget page's data: the report of the shown period, and in the year mode the twelve months of
// the shown year; each loaded again when its period or the data changes.

import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";
import { budgetReport } from "../../budgetReport";
import { budgetYear } from "../../budgetYear";
import { type BudgetMode, shownPeriod } from "./shownPeriod";

export function useBudgetData(mode: BudgetMode, anchor: string) {
  const { db, version } = useApp()!;
  const [from, to] = shownPeriod(mode, anchor);
  const year = mode === "year" ? anchor.slice(0, 4) : null;
  const report = useAsync(() => budgetReport(db, from, to), [db, version, from, to]);
  const months = useAsync(async () => (year === null ? null : budgetYear(db, year)), [db, version, year]);
  return { report, months: year === null ? null : months };
}
