// A count with its noun, as the user reads it: grouped digits in the user's locale, and the noun
// in the singular only for exactly one.

export function countText(n: number, one: string, many: string, locale?: string): string {
  return `${n.toLocaleString(locale)} ${n === 1 ? one : many}`;
}
