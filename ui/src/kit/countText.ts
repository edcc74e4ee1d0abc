// A count with its noun: digits grouped as the amounts beside it are (en-US), and the noun in the
// singular only for exactly one.

const grouping = new Intl.NumberFormat("en-US");

export function groupDigits(n: number): string {
  return grouping.format(n);
}

/** The noun for a count shown in its own format (shares, say). */
export function countNoun(n: number, one: string, many: string): string {
  return n === 1 ? one : many;
}

export function countText(n: number, one: string, many: string): string {
  return `${groupDigits(n)} ${countNoun(n, one, many)}`;
}
