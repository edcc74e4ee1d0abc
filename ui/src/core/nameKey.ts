// Names as the books compare them. Every lookup of an account, category, payee, security or tag,
// on every road, compares the names' keys: the full Unicode case folding of the canonically
// decomposed text, a dot above on an i dropped and the dotless ı read as i (so İ, I, ı and i are one
// letter, as a Turkish name in capitals is the same name), every other space as a space and the
// zero-width characters dropped (a name pasted from a web page looks as typed), composed again
// (NFC). The host computes the same key in C++ (src/base/name_key.cpp) and gives it to SQL as
// name_key(X); the browser's SQLite gets this function under that name. Stored names keep their
// spelling; a new name is stored in NFC (`storedName`).

import { plainName } from "./directionControls";

const ascii = /^[\0-\x7f]*$/;
// Every character but the ASCII ones that are no capitals.
const mayFold = /[^\0-\x40\x5b-\x7f]/gu;

// The spaces other than U+0020 (the no-break, the narrow no-break, the ideographic, the fixed-width
// spaces U+2000 to U+200A, the Ogham and the medium mathematical space) read as a space; the
// zero-width space, the word joiner, the zero-width no-break space (a byte-order mark) and the soft
// hyphen read as nothing. The zero-width joiner and non-joiner stay: they change how letters of
// joining scripts and emoji look. The host's key reads them alike (src/base/name_key.cpp).
const readAs = new Map<string, string>([
  ["\u0131", "i"],
  ...[..."\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000"].map((c) => [c, " "] as const),
  ...[..."\u00ad\u200b\u2060\ufeff"].map((c) => [c, ""] as const),
]);

// JavaScript has no case folding: the lower case of the upper case of the lower case is the
// folding for every character but the dotless ı (which folds to itself, and is read as i here) and
// Cherokee (which folds to its capitals). One character at a time, so that no final sigma stays.
function foldCharacter(character: string): string {
  const read = readAs.get(character);
  if (read !== undefined) return read;
  const code = character.codePointAt(0)!;
  if ((code >= 0x13a0 && code <= 0x13ff) || (code >= 0xab70 && code <= 0xabbf)) return character.toUpperCase();
  return character.toLowerCase().toUpperCase().toLowerCase();
}

/** The key by which two names are the same name. */
export function nameKey(name: string): string {
  if (ascii.test(name)) return name.toLowerCase();
  return name.normalize("NFD").replace(mayFold, foldCharacter).replace(/i\u0307/g, "i").normalize("NFC");
}

/** A name as the books store it: without direction controls, trimmed, in NFC. */
export function storedName(name: string): string {
  return plainName(name).normalize("NFC");
}

/** SQL: the text column holds a character beyond ASCII (one of more than one byte); NULL for NULL. */
export function beyondAsciiSql(column: string): string {
  return `length(${column}) <> length(CAST(${column} AS BLOB))`;
}

/**
 * SQL for the key of a text column: name_key() where the text is not ASCII, else SQLite's own
 * lower(), the same key without a call out of the engine (which the browser's SQLite makes slowly).
 */
export function nameKeySql(column: string): string {
  return `CASE WHEN ${beyondAsciiSql(column)} THEN name_key(${column}) ELSE lower(${column}) END`;
}

/** SQL: the column holds the name whose `nameKey` is bound at `param`. */
export function sameNameSql(column: string, param = "?"): string {
  return `${nameKeySql(column)} = ${param}`;
}
