// A split's ratio of new to old shares as the lot engine can use it: a ratio of 0 (or none at all,
// as a denominator of 0 gives) would wipe out or blow up the holding, so it is read as 1 and the
// user is told.

export function usableSplitRatio(ratio: number, security: string, date: string, warnings: string[]): number {
  if (Number.isFinite(ratio) && ratio !== 0) return ratio;
  warnings.push(`Split of ${security || "a security"} on ${date} has no usable ratio; read as 1`);
  return 1;
}
