// The payee key of a fingerprint keeps only a to z and digits, so two payees written in another
// script ("Оплата МТС", "Оплата Билайн") share a key and, on one day and amount, a fingerprint.
// The duplicate checks that lean on the key also compare the letters it leaves out, but for those
// of the Latin script: its accented letters stay out by design ("Joe's Café #12" and "JOES CAF 12"
// are one payee). The host's staging compares by the same rule.

const letterOrDigit = /[\p{L}\p{Nd}]/u;
const latin = /\p{Script=Latin}/u;

/** The payee's letters and digits, lower-cased, that are neither ASCII nor of the Latin script. */
export function otherScriptLetters(payee: string): string {
  let letters = "";
  for (const c of payee.toLowerCase()) if (c > "\x7f" && letterOrDigit.test(c) && !latin.test(c)) letters += c;
  return letters;
}

/** False only when both payees are given and differ in the letters their key leaves out. */
export function sameLettersBeyondKey(a: string | null | undefined, b: string | null | undefined): boolean {
  return !a || !b || otherScriptLetters(a) === otherScriptLetters(b);
}
