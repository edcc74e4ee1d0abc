// A count with its noun: digits grouped as the amounts beside it are (en-US), and the noun in the
// singular only for exactly one.

const grouping = new Intl.NumberFormat("en-US");

export function groupDigits(n: number): string {
  return grouping.format(n);
}

export function countText(n: number, one: string, many: string): string {
  return `${groupDigits(n)} ${n === 1 ? one : many}`;
}
