// The year's twelve months in the chart frame: what was spent in each month as a bar (red when over
// that month's budget) and the month's budget as a mark across it, under an amount axis.

import { useApp } from "../../../kit/appContext";
import { formatAmount } from "../../../core/money";
import type { BudgetMonth } from "../../budgetYear";
import { plotTop, slotLeft, slotWidth } from "../../chartFrame";
import { niceScale } from "../../niceScale";
import { ChartFrame } from "../ChartFrame";
import { ChartLegend } from "../ChartLegend";
import { monthNames } from "./shownPeriod";

export function BudgetHistoryChart({ months }: { months: readonly BudgetMonth[] }) {
  const { fx } = useApp()!;
  const scale = niceScale(Math.max(1, ...months.map((m) => Math.max(m.budget, m.spent))));
  const slot = slotWidth(months.length);
  const bar = slot / 2;
  const zero = scale.y(0);
  const centre = (i: number) => slotLeft(i, months.length) + slot / 2;
  const times = months.map((m, i) => ({ x: centre(i), text: monthNames[Number(m.month.slice(5, 7)) - 1].slice(0, 3) }));
  return (
    <div class="card budget-history">
      <div class="card-head">
        <h3>Budget vs actual by month </h3>
        <ChartLegend series={[["exp", "Spent"], ["budget-mark", "Budget"]]} />
      </div>
      <ChartFrame scale={scale} cur={fx.base} label="Budget versus actual spending by month" kind="bh-bars" times={times}>
        {months.map((m, i) => {
          const x0 = slotLeft(i, months.length);
          const x = centre(i);
          const top = scale.y(m.spent);
          return (
            <g key={m.month} class="bh-col">
              <title>{`${m.month}: spent ${formatAmount(m.spent, fx.base)} of ${formatAmount(m.budget, fx.base)}`}</title>
              <rect class="bh-track" x={x0} y={plotTop} width={slot} height={zero - plotTop} />
              {m.spent > 0 && <rect class={m.spent > m.budget ? "bh-spent over" : "bh-spent"} x={x - bar / 2} y={top} width={bar} height={zero - top} />}
              {m.budget > 0 && <line class="bh-budget" x1={x - slot * 0.35} x2={x + slot * 0.35} y1={scale.y(m.budget)} y2={scale.y(m.budget)} />}
            </g>
          );
        })}
      </ChartFrame>
    </div>
  );
}
