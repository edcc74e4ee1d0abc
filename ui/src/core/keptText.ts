// Which characters of an edited text were kept from the text it was edited from: the words and runs
// of white space the edit left whole, and, in each stretch between them that it changed, the
// characters the stretch kept at its start and its end. So text typed anywhere, in several places,
// leaves everything around it kept, and a word typed into cannot take the word it touches.

/**
 * Beyond this many pairs of words to compare (a long pasted text rewritten throughout), the words
 * between the edit's unchanged start and end are taken as one changed stretch: the comparison costs
 * time and memory in proportion to the pairs.
 */
const wordPairLimit = 4_000_000;

interface Run {
  text: string;
  at: number;
}

const runsOf = (text: string): Run[] => [...text.matchAll(/\s+|\S+/gu)].map((found) => ({ text: found[0], at: found.index }));

/** The pairs of runs of `a` and `b` that the edit kept whole, in order: as many as can be. */
function keptRuns(a: readonly string[], b: readonly string[]): [number, number][] {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let end = 0;
  while (end < a.length - start && end < b.length - start && a[a.length - 1 - end] === b[b.length - 1 - end]) end++;
  const pairs: [number, number][] = [];
  for (let i = 0; i < start; i++) pairs.push([i, i]);
  const n = a.length - start - end;
  const m = b.length - start - end;
  if (n > 0 && m > 0 && n * m <= wordPairLimit) {
    // The longest common run sequence of each pair of tails, so that the walk below goes forward.
    const width = m + 1;
    const longest = new Int32Array((n + 1) * width);
    for (let i = n - 1; i >= 0; i--) {
      for (let j = m - 1; j >= 0; j--) {
        longest[i * width + j] = a[start + i] === b[start + j] ? longest[(i + 1) * width + j + 1] + 1 : Math.max(longest[(i + 1) * width + j], longest[i * width + j + 1]);
      }
    }
    for (let i = 0, j = 0; i < n && j < m; ) {
      if (a[start + i] === b[start + j]) pairs.push([start + i++, start + j++]);
      else if (longest[(i + 1) * width + j] >= longest[i * width + j + 1]) i++;
      else j++;
    }
  }
  for (let k = end; k > 0; k--) pairs.push([a.length - k, b.length - k]);
  return pairs;
}

/** For each character of `text`, the position in `before` it was kept from, or -1 for one typed. */
export function keptFrom(text: string, before: string): number[] {
  const kept = new Array<number>(text.length).fill(-1);
  const keep = (at: number, was: number, length: number) => {
    for (let k = 0; k < length; k++) kept[at + k] = was + k;
  };
  /** A changed stretch: what it kept at its start and its end. */
  const keepEnds = (from: number, to: number, wasFrom: number, wasTo: number) => {
    const most = Math.min(to - from, wasTo - wasFrom);
    let start = 0;
    while (start < most && text[from + start] === before[wasFrom + start]) start++;
    let end = 0;
    while (end < most - start && text[to - 1 - end] === before[wasTo - 1 - end]) end++;
    keep(from, wasFrom, start);
    keep(to - end, wasTo - end, end);
  };
  const runs = runsOf(text);
  const wasRuns = runsOf(before);
  let from = 0;
  let wasFrom = 0;
  for (const [i, j] of keptRuns(
    runs.map((r) => r.text),
    wasRuns.map((r) => r.text),
  )) {
    keepEnds(from, runs[i].at, wasFrom, wasRuns[j].at);
    keep(runs[i].at, wasRuns[j].at, runs[i].text.length);
    from = runs[i].at + runs[i].text.length;
    wasFrom = wasRuns[j].at + wasRuns[j].text.length;
  }
  keepEnds(from, text.length, wasFrom, before.length);
  return kept;
}
