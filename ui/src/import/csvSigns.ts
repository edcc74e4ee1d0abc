// The words of a CSV sign column ("Debit", "Crédit", "Soll", "Deposits") and how they sign the
// amounts beside them. A word sets the sign only of an amount written without one: an amount that
// carries its own sign keeps it, and a word that says the other way is told, naming the row. A row
// whose amount carries no sign, and whose word is blank or says neither way, has no amount that can
// be read: it is left unticked with a warning, never taken as money in.

import { parseMoney, plainAmount } from "../core/money";
import { type EntryAmounts, quotedText } from "./importAmount";

/** The words of a sign column, without accents and in lower case, each with the sign it gives an amount. */
const signWords = new Map<string, number>([
  ...["debit", "debits", "dr", "withdrawal", "withdrawals", "soll", "lastschrift", "af", "debito", "cargo", "addebito"].map((w) => [w, -1] as const),
  ...["credit", "credits", "cr", "deposit", "deposits", "haben", "gutschrift", "bij", "credito", "abono", "accredito"].map((w) => [w, 1] as const),
]);

/** The sign a cell's word gives (-1 or 1); 0 when it is no such word. */
export function wordSign(cell: string | undefined): number {
  const word = (cell ?? "").trim().toLowerCase();
  const sign = signWords.get(word);
  if (sign !== undefined) return sign;
  // Only a word with letters beyond ASCII can lose its accents.
  return /[^\x00-\x7f]/.test(word) ? (signWords.get(word.normalize("NFD").replace(/\p{M}/gu, "")) ?? 0) : 0;
}

/** Whether an amount's text writes a sign of its own: a minus or plus before it, a minus after it, or brackets round it. */
export function carriesSign(text: string): boolean {
  const written = text.trim();
  return /^\(.*\)$/su.test(written) || written.endsWith("-") || /^[$£€¥\s]*[-+]/u.test(written);
}

/**
 * Whether a column of words can sign an amount column, as (amount text, word) for each row: every
 * cell that is not blank is a sign word, none says the other way from an amount that carries a
 * sign, and more of the amounts written without a sign have a word than have none (a column of
 * tags names a few rows; a blank among a bank's words is a row left unticked).
 */
export function signsAmounts(rows: readonly (readonly [string, string])[]): boolean {
  let worded = 0;
  let bare = 0;
  for (const [text, cell] of rows) {
    const word = wordSign(cell);
    if (cell.trim() !== "" && word === 0) return false;
    const amount = parseMoney(text) ?? 0;
    if (amount === 0) continue;
    if (carriesSign(text)) {
      if (word !== 0 && word !== Math.sign(amount)) return false;
    } else if (word !== 0) {
      worded++;
    } else {
      bare++;
    }
  }
  return worded > bare;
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
