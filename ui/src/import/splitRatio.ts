// A split's ratio of new to old shares as the lot engine can use it. No security has split its
// shares, or merged them, by more than some thousands to one; a ratio beyond a million to one
// either way (a millionth of a share is the least the holdings keep) is a broken file, and kept it
// would wipe out or blow up the holding, so it is read as 1, as is a ratio of 0 or none at all (as
// a denominator of 0 gives). A negative one would leave a holding of less than nothing, so it is
// read as its size. The user is told.

import { plainDecimal } from "../core/plainDecimal";
import { groupDigits } from "../kit/countText";

/** The most new shares for one old share, and old shares for one new, of any split read. */
export const splitRatioBound = 1_000_000;

export function usableSplitRatio(ratio: number, security: string, date: string, warnings: string[]): number {
  const split = `Split of ${security || "a security"} on ${date}`;
  const size = Math.abs(ratio);
  if (!Number.isFinite(size) || size === 0) {
    warnings.push(`${split} has no usable ratio; read as 1`);
    return 1;
  }
  const bound = groupDigits(splitRatioBound);
  if (size > splitRatioBound || size < 1 / splitRatioBound) {
    warnings.push(`${split} has a ratio of ${size > 1 ? `more than ${bound} to 1` : `less than 1 to ${bound}`}; read as 1`);
    return 1;
  }
  if (ratio > 0) return ratio;
  warnings.push(`${split} has a negative ratio ${plainDecimal(ratio)}; read as ${plainDecimal(-ratio)}`);
  return -ratio;
}
