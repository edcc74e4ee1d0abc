// Where the marks of the two report charts go in the chart frame. Income versus expense: a slot per
// month with the income bar and the expense bar side by side, a month whose figure is below zero
// without that bar. Net worth: a point per month end for assets, minus the liabilities and the net,
// with the area between the net line and zero. Time labels on every month up to 14, else on every
// second month (bars) or third point (lines); over a span of years that would still crowd the axis,
// so the stride then grows by whole multiples until at most 14 labels show.

import { coordText, pointX, polylinePoints, slotLeft, slotWidth, type TimeMark } from "../../chartFrame";
import { niceScale, type ChartScale } from "../../niceScale";
import type { MonthTotals, NetWorthPoint } from "../../reportFigures";
import { monthLabel } from "./reportPeriods";

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
}

const allLabelled = 14;

function timeMarks(dates: readonly string[], x: (i: number) => number, every: number): TimeMark[] {
  const step = dates.length <= allLabelled ? 1 : every * Math.ceil(dates.length / (every * allLabelled));
  return dates.flatMap((date, i) => (i % step === 0 ? [{ x: x(i), text: monthLabel(date) }] : []));
}

export interface IncomeExpenseShape {
  scale: ChartScale;
  /** The bars of each month, in the rows' order. */
  months: { income: Bar | null; expense: Bar | null }[];
  labels: TimeMark[];
}

export function incomeExpenseShape(rows: readonly MonthTotals[]): IncomeExpenseShape {
  const n = rows.length;
  const scale = niceScale(Math.max(1, ...rows.flatMap((r) => [r.income, r.expense])));
  const slot = slotWidth(n);
  const width = Math.max(2, slot / 2 - 3);
  const zero = scale.y(0);
  const bar = (x: number, v: number): Bar | null => (v < 0 ? null : { x, y: scale.y(v), width, height: zero - scale.y(v) });
  return {
    scale,
    months: rows.map((r, i) => {
      const x0 = slotLeft(i, n);
      return { income: bar(x0 + 2, r.income), expense: bar(x0 + 2 + width + 1, r.expense) };
    }),
    labels: timeMarks(
      rows.map((r) => r.month),
      (i) => slotLeft(i, n) + slot / 2,
      2,
    ),
  };
}

export interface NetWorthShape {
  scale: ChartScale;
  /** Polyline points, coordinates with one decimal. */
  assets: string;
  liabilities: string;
  net: string;
  /** The closed path between the net line and zero. */
  area: string;
  labels: TimeMark[];
}

export function netWorthShape(rows: readonly NetWorthPoint[]): NetWorthShape {
  const n = rows.length;
  const values = rows.flatMap((p) => [p.net, p.assets, -p.liabilities]);
  const scale = niceScale(Math.max(1, ...values), Math.min(0, ...values));
  const line = (v: (p: NetWorthPoint) => number) => polylinePoints(rows.map(v), scale);
  const net = line((p) => p.net);
  const zero = coordText(scale.y(0));
  const area = n === 0 ? "" : `M${net.replaceAll(" ", " L")} L${coordText(pointX(n - 1, n))},${zero} L${coordText(pointX(0, n))},${zero} Z`;
  return {
    scale,
    assets: line((p) => p.assets),
    liabilities: line((p) => -p.liabilities),
    net,
    area,
    labels: timeMarks(
      rows.map((p) => p.date),
      (i) => pointX(i, n),
      3,
    ),
  };
}
