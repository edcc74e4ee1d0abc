// The budget page's data: the report of the shown period, and in the year mode the twelve months of
// the shown year read with it; loaded again when the data changes. Each answer is kept by the
// period it belongs to, so that another period's figures never show, nor serve an action, while
// the shown period's are read.

import { useApp } from "../../../kit/appContext";
import { useKeptAsync } from "../../../kit/useKeptAsync";
import { budgetReport } from "../../budgetReport";
import { budgetYearWithReport } from "../../budgetYear";
import { type BudgetMode, shownPeriod } from "./shownPeriod";

export function useBudgetData(mode: BudgetMode, anchor: string) {
  const { db, version } = useApp()!;
  const [from, to] = shownPeriod(mode, anchor);
  const year = mode === "year" ? anchor.slice(0, 4) : null;
  const loaded = useKeptAsync(
    async () => (year === null ? { report: await budgetReport(db, from, to), months: null } : budgetYearWithReport(db, year)),
    [db, version],
    `${from}|${to}`,
  );
  return { report: loaded?.report, months: year === null ? null : (loaded?.months ?? undefined) };
}
