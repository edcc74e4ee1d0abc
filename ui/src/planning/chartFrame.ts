// The drawing space shared by the money charts: a fixed 900 × 280 view box scaled to the card's
// width, the plot area inside its margins, and the grid with its amount labels that every chart
// draws first. Each chart's own marks belong to its view.

import { compactAmount } from "./compactAmount";
import type { ChartScale } from "./niceScale";

export const chartWidth = 900;
export const chartHeight = 280;
/** Margins of the plot area: amount labels on the left, time labels below. */
export const chartPad = { l: 56, r: 12, t: 12, b: 28 } as const;

export const plotLeft = chartPad.l;
export const plotRight = chartWidth - chartPad.r;
export const plotTop = chartPad.t;
export const plotBottom = chartHeight - chartPad.b;

/** The baseline of the labels along the time axis, which are centred on their x. */
export const timeLabelY = chartHeight - 8;

/** A label along the time axis and the x it is centred on. */
export interface TimeMark {
  x: number;
  text: string;
}

export interface GridLine {
  value: number;
  /** The line runs from plotLeft to plotRight at this height. */
  y: number;
  label: string;
  /** The label's right end and baseline. */
  labelX: number;
  labelY: number;
}

export function gridLines(scale: ChartScale, cur = "USD"): GridLine[] {
  return scale.ticks.map((value) => {
    const y = scale.y(value);
    return { value, y, label: compactAmount(value, cur), labelX: plotLeft - 6, labelY: y + 4 };
  });
}

/** The x of point i of n spread over the plot's width; a single point sits on the left edge. */
export function pointX(i: number, n: number): number {
  return plotLeft + ((plotRight - plotLeft) * i) / Math.max(1, n - 1);
}

/** The width of each of n equal slots side by side over the plot's width (a month's bars). */
/** A coordinate as the charts write it: one decimal. */
export const coordText = (v: number) => v.toFixed(1);

/** The points of a polyline through the values, one per point slot, for SVG's `points`. */
export function polylinePoints(values: readonly number[], scale: ChartScale): string {
  return values.map((v, i) => `${coordText(pointX(i, values.length))},${coordText(scale.y(v))}`).join(" ");
}

export function slotWidth(n: number): number {
  return (plotRight - plotLeft) / Math.max(1, n);
}

/** The left edge of slot i of n. */
export function slotLeft(i: number, n: number): number {
  return plotLeft + i * slotWidth(n);
}
