// Shares × price in minor units, rounded as a person rounds it by hand. Each factor is taken as the
// shortest decimal that reads back as its double (the text it was typed or read from), and the
// product of those decimals is rounded exactly, halves up: 5.1 × 450.25 is 2,296.28, where the
// product of the doubles (2296.2749999999996) would round down.

import { currencyDigits, roundHalfUp } from "./money";
import { plainDecimal } from "./plainDecimal";

/** The decimal a finite double writes: its digits as a whole number, and how many of them follow the point. */
function writtenDecimal(x: number): { digits: bigint; scale: number } {
  const [whole, fraction = ""] = plainDecimal(Math.abs(x)).split(".");
  const digits = BigInt(whole + fraction);
  return { digits: x < 0 ? -digits : digits, scale: fraction.length };
}

/** a × b in minor units of the currency, the nearest integer with an exact half toward positive infinity; NaN when a factor is not finite. */
export function productToMinor(a: number, b: number, currency: string | null = "USD"): number {
  if (!Number.isFinite(a) || !Number.isFinite(b)) return NaN;
  // The product of the doubles lies within 1e-15 of the decimals' product, relatively: away from a
  // half it rounds the same way, and only near one are the decimals multiplied out.
  const near = a * b * 10 ** currencyDigits(currency);
  if (Math.abs(near - Math.floor(near) - 0.5) > Math.abs(near) * 1e-14) return roundHalfUp(near);
  const x = writtenDecimal(a);
  const y = writtenDecimal(b);
  const product = x.digits * y.digits;
  const surplus = x.scale + y.scale - currencyDigits(currency);
  if (surplus <= 0) return Number(product * 10n ** BigInt(-surplus)) + 0;
  // floor(product / unit + 1/2), with a floor that also holds below zero.
  const unit = 10n ** BigInt(surplus);
  const twice = 2n * product + unit;
  const quotient = twice / (2n * unit);
  return Number(twice < 0n && twice % (2n * unit) !== 0n ? quotient - 1n : quotient) + 0;
}
