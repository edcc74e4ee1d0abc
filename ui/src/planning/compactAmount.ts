// The short amount labels of a chart's vertical axis: 750, 250k, 2.5M. No currency sign, no
// grouping; the thresholds apply before rounding, so 999.5 reads 1000 and 999,600 reads 1000k.

import { fromMinor } from "../core/money";

export function compactAmount(v: number, cur = "USD"): string {
  const a = Math.abs(fromMinor(v, cur));
  const sign = v < 0 ? "-" : "";
  if (a >= 1_000_000) return `${sign}${(Math.round(a / 100_000) / 10).toFixed(1)}M`;
  if (a >= 1_000) return `${sign}${Math.round(a / 1_000)}k`;
  return `${sign}${Math.round(a)}`;
}
