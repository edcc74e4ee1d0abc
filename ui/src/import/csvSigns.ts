// The words of a CSV sign column ("Debit", "Crédit", "Soll", "Deposits", "S" and "H") and how they
// sign the amounts beside them. A word sets the sign only of an amount written without one: an
// amount that carries its own sign keeps it, and a word that says the other way is told, naming the
// row. A row whose amount carries no sign, and whose word is blank or says neither way, has no
// amount that can be read: it is left unticked with a warning, never taken as money in.

import { parseMoney, plainAmount } from "../core/money";
import { type EntryAmounts, quotedText } from "./importAmount";

/** The words of a sign column, without accents and in lower case, each with the sign it gives an amount. */
const signWords = new Map<string, number>([
  ...["debit", "debits", "dr", "dbit", "withdrawal", "withdrawals", "soll", "lastschrift", "af", "debito", "cargo", "addebito"].map((w) => [w, -1] as const),
  ...["credit", "credits", "cr", "crdt", "deposit", "deposits", "haben", "gutschrift", "bij", "credito", "abono", "accredito"].map((w) => [w, 1] as const),
]);

/**
 * Single letters that banks write for the way of an amount: D and C, and the S (Soll) and H (Haben)
 * of German banks. As class or status codes they mean anything else, so they sign amounts only in a
 * column mapped to signs or headed as one.
 */
const signLetters = new Map<string, number>([
  ["d", -1], ["s", -1],
  ["c", 1], ["h", 1],
]);

/** The sign a cell's word gives (-1 or 1); 0 when it is no such word. `letters`: single letters count too. */
export function wordSign(cell: string | undefined, letters = true): number {
  const word = (cell ?? "").trim().toLowerCase();
  const sign = signWords.get(word) ?? (letters ? signLetters.get(word) : undefined);
  if (sign !== undefined) return sign;
  // Only a word with letters beyond ASCII can lose its accents.
  return /[^\x00-\x7f]/.test(word) ? (signWords.get(word.normalize("NFD").replace(/\p{M}/gu, "")) ?? 0) : 0;
}

/** Whether a header says which way amounts go: it names both ways ("Debit/Credit", "Dr/Cr", "S/H", "Soll/Haben") or an indicator of them. */
export function headsSigns(header: string): boolean {
  const words = header.toLowerCase().split(/[^\p{L}]+/u).map((w) => wordSign(w));
  return (words.includes(-1) && words.includes(1)) || /indicator|direction/i.test(header);
}

/** Whether a header names the card an amount was paid with, or its funding ("Card", "card_funding"), rather than which way the amount goes. */
export function headsCardKinds(header: string): boolean {
  return /card|funding/i.test(header) && !headsSigns(header);
}

/** Whether an amount's text writes a sign of its own: a minus or plus before it, a minus after it, or brackets round it. */
export function carriesSign(text: string): boolean {
  const written = text.trim();
  return /^\(.*\)$/su.test(written) || written.endsWith("-") || /^[$£€¥\s]*[-+]/u.test(written);
}

/**
 * Whether a column of words can sign an amount column, as (amount text, word) for each row that
 * holds an amount (a header repeated among the rows holds none): every cell that is not blank is a
 * sign word, and more of the amounts written without a sign have a word than have none or carry a
 * sign their word says the other way from (a column of tags names a few rows; a blank among a
 * bank's words is a row left unticked, an odd signed amount one told of). `letters`: single
 * letters count as words.
 */
export function signsAmounts(rows: readonly (readonly [string, string])[], letters = false): boolean {
  let worded = 0;
  let against = 0;
  for (const [text, cell] of rows) {
    const amount = parseMoney(text);
    if (amount === null) continue;
    const word = wordSign(cell, letters);
    if (cell.trim() !== "" && word === 0) return false;
    if (amount === 0) continue;
    if (carriesSign(text)) {
      if (word !== 0 && word !== Math.sign(amount)) against++;
    } else if (word !== 0) {
      worded++;
    } else {
      against++;
    }
  }
  return worded > against;
}

const way = (sign: number) => (sign < 0 ? "money out" : "money in");

/** The amount read from `text` with the sign its row's word gives; told when the two disagree, refused when neither gives one. */
export function signedByWord(read: number, text: string, cell: string | undefined, row: number, amounts: EntryAmounts): number {
  const word = wordSign(cell);
  const written = () => `the amount "${quotedText(text.trim())}" on ${amounts.entry()}`;
  if (read === 0) return 0;
  if (carriesSign(text)) {
    if (word !== 0 && word !== Math.sign(read)) {
      amounts.tell(() => `Row ${row}: "${quotedText((cell ?? "").trim())}" says ${way(word)}, but ${written()} is written as ${way(read)}: read as ${plainAmount(read, amounts.currency)}`);
    }
    return read;
  }
  if (word !== 0) return word * Math.abs(read);
  const blank = (cell ?? "").trim() === "";
  const why = blank ? "no debit or credit word beside it" : `"${quotedText((cell ?? "").trim())}" says neither debit nor credit`;
  amounts.refuse(() => `Row ${row}: ${written()} has no sign and ${why}: left unticked (imported as 0 if ticked)`);
  return 0;
}
