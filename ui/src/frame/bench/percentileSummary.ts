// The summary every benchmark figure is reported as: the sample count and three ranks of the
// samples in milliseconds, each to one decimal.

export interface PercentileSummary {
  n: number;
  p50: number;
  p95: number;
  max: number;
}

/** Milliseconds to one decimal, as every figure is reported. */
export const oneDecimal = (ms: number) => Math.round(ms * 10) / 10;

/** The sample at rank r is the one at index min(n − 1, ⌈r × n⌉ − 1) of the sorted samples. Fails on no samples. */
export function percentileSummary(samples: readonly number[]): PercentileSummary {
  if (samples.length === 0) throw new Error("percentileSummary: no samples");
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (rank: number) => sorted[Math.min(sorted.length - 1, Math.ceil(rank * sorted.length) - 1)];
  return { n: sorted.length, p50: oneDecimal(at(0.5)), p95: oneDecimal(at(0.95)), max: oneDecimal(sorted[sorted.length - 1]) };
}
