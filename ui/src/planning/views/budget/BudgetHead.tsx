// The budget page's head: the period shown, the month or year switch, the arrows between periods
// with the way back to today, and the tools.

import { useApp } from "../../../kit/appContext";
import { localToday } from "../../../core/dates";
import { monthBounds } from "../../budgetPeriods";
import { type BudgetMode, periodName, shownPeriod, stepAnchor } from "./shownPeriod";

interface BudgetHeadProps {
  mode: BudgetMode;
  anchor: string;
  onMode: (mode: BudgetMode) => void;
  onAnchor: (anchor: string) => void;
  canExport: boolean;
  onSuggest: () => void;
  onExport: () => void;
}

export function BudgetHead({ mode, anchor, onMode, onAnchor, canExport, onSuggest, onExport }: BudgetHeadProps) {
  const { fx } = useApp()!;
  const [from, to] = shownPeriod(mode, anchor);
  const thisMonth = monthBounds(localToday())[0];
  return (
    <div class="page-head">
      <h1 class="title">Budget</h1>
      <div class="sub">
        {from} → {to} · amounts in {fx.base}
      </div>
      <div class="tools">
        <div class="seg">
          <button class={mode === "month" ? "on" : undefined} onClick={() => onMode("month")}>
            Month
          </button>
          <button class={mode === "year" ? "on" : undefined} onClick={() => onMode("year")}>
            Year
          </button>
        </div>
        <div class="row-flex nav-period">
          <button class="ghost" aria-label="Previous period" onClick={() => onAnchor(stepAnchor(mode, anchor, -1))}>
            ‹
          </button>
          <span class="period-label">{periodName(mode, anchor)}</span>
          <button class="ghost" aria-label="Next period" onClick={() => onAnchor(stepAnchor(mode, anchor, 1))}>
            ›
          </button>
          {anchor.slice(0, 7) !== thisMonth.slice(0, 7) && <button onClick={() => onAnchor(thisMonth)}>Today</button>}
        </div>
        <button title="Monthly budgets from the last 3 full months, for categories without one" onClick={onSuggest}>
          Suggest budgets
        </button>
        <button disabled={!canExport} onClick={onExport}>
          Export CSV
        </button>
      </div>
    </div>
  );
}
