// The longest text a reader keeps of one line or field. A real payee, memo or category is a few
// dozen characters; a text of megabytes is a broken file, and kept whole it would become a payee or
// memo of that size, which the host's road would refuse to write as the browser's took it. Such a
// text is cut, never inside a character, and the cut told in a warning naming it. The host's QIF
// road cuts its lines at the same length, in the same words.

import { groupDigits } from "../kit/countText";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

export const keptCharacters = 10_000;

/** The text's first characters (whole code points), with a warning naming it (`what`, then its start in quotes) when that cut anything. */
export function cutLongText(text: string, what: string, warnings: ImportWarnings): string {
  // No text has more characters than UTF-16 code units.
  if (text.length <= keptCharacters) return text;
  let end = 0;
  for (let n = 0; n < keptCharacters && end < text.length; n++) end += text.codePointAt(end)! > 0xffff ? 2 : 1;
  if (end >= text.length) return text;
  warnings.add("other", () => `${what} "${quotedText(text)}" cut to its first ${groupDigits(keptCharacters)} characters`);
  return text.slice(0, end);
}
