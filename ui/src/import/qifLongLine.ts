// The longest QIF line the reader keeps. A real payee, memo or category is a few dozen characters;
// a line of hundreds of megabytes is a broken file, and kept whole it would become a payee of that
// size. Such a line is cut and the cut told in a warning. The host's QIF road cuts at the same
// length, in the same words.

import { groupDigits } from "../kit/countText";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

export const qifLineCharacters = 10_000;

/** The line's first characters (whole code points), with a warning when that cut anything. */
export function cutLongLine(line: string, warnings: ImportWarnings): string {
  // No line has more characters than UTF-16 code units.
  if (line.length <= qifLineCharacters) return line;
  let end = 0;
  for (let n = 0; n < qifLineCharacters && end < line.length; n++) end += line.codePointAt(end)! > 0xffff ? 2 : 1;
  if (end >= line.length) return line;
  warnings.add("other", () => `Line "${quotedText(line)}" cut to its first ${groupDigits(qifLineCharacters)} characters`);
  return line.slice(0, end);
}
