// A split's ratio of new to old shares as the lot engine can use it: a ratio of 0 (or none at all,
// as a denominator of 0 gives), or one that turns a share into less than the six decimals the
// holdings keep, would wipe out or blow up the holding, so it is read as 1; a negative one would
// leave a holding of less than nothing, so it is read as its size. The user is told.

import { plainDecimal } from "../core/plainDecimal";
import { roundShares } from "../investments/lots";

export function usableSplitRatio(ratio: number, security: string, date: string, warnings: string[]): number {
  const split = `Split of ${security || "a security"} on ${date}`;
  if (!Number.isFinite(ratio) || roundShares(ratio) === 0) {
    warnings.push(`${split} has no usable ratio; read as 1`);
    return 1;
  }
  if (ratio > 0) return ratio;
  warnings.push(`${split} has a negative ratio ${plainDecimal(ratio)}; read as ${plainDecimal(-ratio)}`);
  return -ratio;
}
