// The warnings of a reading: the first ones as they were made, the rest only counted by kind and
// told in one line each at the end ("… and 3,999,800 more records without a date"), so that a file
// of millions of unusable records costs no more to read than a normal one. The host's QIF road
// keeps its warnings by the same rule and in the same words.

import { countText } from "../kit/countText";

export const keptWarnings = 200;

/** The kinds, in the order of their closing lines, each with the words that count its rest (one, many). */
const moreOf = {
  date: ["record without a date", "records without a date"],
  amount: ["doubtful amount", "doubtful amounts"],
  other: ["warning", "warnings"],
} as const;

export type WarningKind = keyof typeof moreOf;

const morePrefix = "\u2026 and ";
const moreLine = new RegExp(`^${morePrefix}([\\d,]+) more `);

/** "… and 3,999,800 more records without a date": the line that counts warnings not listed. */
export function moreText(count: number, one: string, many: string): string {
  return `${morePrefix}${countText(count, `more ${one}`, `more ${many}`)}`;
}

export class ImportWarnings {
  private readonly more: Record<WarningKind, number> = { date: 0, amount: 0, other: 0 };

  constructor(private readonly warnings: string[]) {}

  /** Keeps the warning while there is room; its text is made only then. */
  add(kind: WarningKind, text: () => string): void {
    if (this.warnings.length < keptWarnings) this.warnings.push(text());
    else this.more[kind] += 1;
  }

  /** Adds the closing lines; the reading adds nothing after them. */
  finish(): void {
    for (const kind of Object.keys(moreOf) as WarningKind[]) {
      const [one, many] = moreOf[kind];
      if (this.more[kind] > 0) this.warnings.push(moreText(this.more[kind], one, many));
    }
  }
}

/** How many warnings a list stands for, the counted rest included. */
export function warningCount(warnings: readonly string[]): number {
  return warnings.reduce((n, w) => {
    const more = moreLine.exec(w);
    return n + (more ? Number(more[1].replaceAll(",", "")) : 1);
  }, 0);
}

/** A list as a card shows it: the first warnings, the other kept ones (shown on request) and the closing lines. */
export interface WarningLines {
  /** How many warnings the list stands for: the three parts add up to it. */
  total: number;
  first: string[];
  others: string[];
  more: string[];
}

export function warningLines(warnings: readonly string[], firstCount: number): WarningLines {
  const more = warnings.filter((w) => moreLine.test(w));
  const kept = warnings.filter((w) => !moreLine.test(w));
  return { total: warningCount(warnings), first: kept.slice(0, firstCount), others: kept.slice(firstCount), more };
}
