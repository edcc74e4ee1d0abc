// The largest file the import view reads: it holds the whole text, what it reads from it and the
// preview in the page at once, and a file of hundreds of megabytes would exhaust the page's memory
// (or the engine's longest string) after minutes of work. A larger file is refused before it is
// read, in words that say where it can go instead.

import { formatByteSize } from "../kit/formatByteSize";

export const largestImportFile = 32 << 20;

/**
 * Why the file of `name` and `bytes` is too large for the import view, or null when it is not;
 * `largeQifRoad`: the program's own QIF import is there for a QIF file.
 */
export function fileTooLarge(name: string, bytes: number, largeQifRoad: boolean): string | null {
  if (bytes <= largestImportFile) return null;
  const what = `${name} is ${formatByteSize(bytes)}, more than the ${formatByteSize(largestImportFile)} this view reads`;
  if (largeQifRoad && /\.qif$/i.test(name)) return `${what}. Import it with “Large QIF file (100k+ transactions)…”, which reads it in the program itself.`;
  return `${what}. Export it from your bank or program in parts, for example a year at a time, and import each part.`;
}
