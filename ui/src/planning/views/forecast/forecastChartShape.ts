// Where the forecast chart's marks go in the chart frame: the scale from the lowest and highest
// totals (never above 0 at the bottom, never below 1 at the top), the line of the daily totals, the
// lowest point, and a date label on every k-th day so that about eight fit.

import { pointX, polylinePoints, type TimeMark } from "../../chartFrame";
import { niceScale, type ChartScale } from "../../niceScale";

export interface ForecastChartShape {
  scale: ChartScale;
  zeroY: number;
  /** The polyline's points, coordinates with one decimal. */
  line: string;
  low: { x: number; y: number };
  labels: TimeMark[];
}

const timeLabelCount = 8;

/** Null with fewer than two points: there is no line to draw. */
export function forecastChartShape(points: readonly { date: string; total: number }[], low: { date: string; v: number }): ForecastChartShape | null {
  const n = points.length;
  if (n < 2) return null;
  const totals = points.map((p) => p.total);
  const scale = niceScale(Math.max(1, ...totals), Math.min(0, ...totals));
  const lowIndex = Math.max(0, points.findIndex((p) => p.date === low.date));
  const k = Math.ceil(n / timeLabelCount);
  return {
    scale,
    zeroY: scale.y(0),
    line: polylinePoints(totals, scale),
    low: { x: pointX(lowIndex, n), y: scale.y(low.v) },
    labels: points.flatMap((p, i) => (i % k === 0 ? [{ x: pointX(i, n), text: p.date.slice(5) }] : [])),
  };
}
