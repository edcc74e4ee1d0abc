// The short amount labels of a chart's vertical axis: 750, 2.5k, 1.25M. No currency sign, no
// grouping. A label names its grid line's value exactly, to the currency's minor unit: a scale
// steps by 2.5 times a power of ten, so rounding to whole thousands would label 2,500 "3k".

import { currencyDigits } from "../core/money";

/** From the largest: the power of ten a unit stands for, its suffix and the decimals it always shows. */
const units = [
  { power: 6, suffix: "M", leastDecimals: 1 },
  { power: 3, suffix: "k", leastDecimals: 0 },
  { power: 0, suffix: "", leastDecimals: 0 },
] as const;

export function compactAmount(v: number, cur = "USD"): string {
  const digits = currencyDigits(cur);
  // Whole minor units, so that the label is worked out in integers; only the scale of a chart of
  // nothing but zeros has finer ticks, and those read 0.
  const minor = Math.trunc(Math.abs(v));
  const unit = units.find((u) => minor >= 10 ** (u.power + digits)) ?? units[units.length - 1];
  const places = unit.power + digits;
  const whole = Math.floor(minor / 10 ** places);
  const fraction = String(minor % 10 ** places)
    .padStart(places, "0")
    .replace(/0+$/, "")
    .padEnd(unit.leastDecimals, "0");
  return `${v < 0 && minor > 0 ? "-" : ""}${whole}${fraction === "" ? "" : `.${fraction}`}${unit.suffix}`;
}
