// The vertical scale of a money chart: ticks at whole multiples of 1, 2, 2.5 or 5 times a power of
// ten, about four steps from the smallest to the largest value, the range widened to whole ticks.

import { plotBottom, plotTop } from "./chartFrame";

export interface ChartScale {
  /** The height of a value: the lowest tick on the plot's bottom edge, the highest on its top. */
  y: (value: number) => number;
  /** From the lowest to the highest. */
  ticks: number[];
}

const stepFactors = [1, 2, 2.5, 5, 10];

export function niceScale(max: number, min = 0): ChartScale {
  const rough = (max - min) / 4 || 1;
  const magnitude = 10 ** Math.floor(Math.log10(rough));
  const step = (stepFactors.find((f) => f * magnitude >= rough) as number) * magnitude;
  const low = Math.floor(min / step) * step;
  const high = Math.ceil(max / step) * step;
  const span = high - low || 1;
  const ticks: number[] = [];
  for (let tick = low; tick <= high + step / 2; tick += step) ticks.push(tick);
  return { y: (value) => plotTop + (plotBottom - plotTop) * (1 - (value - low) / span), ticks };
}
