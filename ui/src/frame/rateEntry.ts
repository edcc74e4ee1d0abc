// Reading a typed exchange rate: text that is no number is named as such, and a rate so far from 1
// that it is more likely a slip than a currency is taken only once the user confirms it.

import { parseTypedNumber } from "../core/money";

/** Rates beyond these bounds (units of the base per unit of the currency) ask first. */
const unlikelyBelow = 1e-4;
const unlikelyAbove = 1e4;

export type RateReading = { rate: number; unlikely: boolean };

export function readRate(text: string): RateReading {
  const typed = text.trim();
  const rate = typed === "" ? 0 : parseTypedNumber(typed);
  if (rate === null) throw new Error(`Exchange rate: “${typed}” is not a number`);
  if (!(rate > 0)) throw new Error("Exchange rate must be positive");
  return { rate, unlikely: rate < unlikelyBelow || rate > unlikelyAbove };
}

export function unlikelyRateQuestion(currency: string, rate: number, base: string): string {
  return `1 ${currency} = ${rate} ${base}? A rate this far from 1 changes every total. Keep it?`;
}
