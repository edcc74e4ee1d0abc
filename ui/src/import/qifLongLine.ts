// The longest QIF line the reader keeps: a line of hundreds of megabytes is a broken file, and kept
// whole it would become a payee of that size. Such a line is cut and the cut told in a warning.

import type { ImportWarnings } from "./importWarnings";
import { cutLongText, keptCharacters } from "./longText";

export const qifLineCharacters = keptCharacters;

/** The line's first characters (whole code points), with a warning when that cut anything. */
export function cutLongLine(line: string, warnings: ImportWarnings): string {
  return cutLongText(line, "Line", warnings);
}
