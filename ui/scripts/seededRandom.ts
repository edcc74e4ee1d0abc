// A small deterministic generator (linear congruential), so that every run of a benchmark or of a
// prepared file builds the same load.

/** Numbers in [0, 1): the same sequence for the same seed. */
export function seededRandom(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}
