// The words the register's search is timed with. On a file the native benchmark seeds (payees
// Payee0 to Payee19, no memos) "Payee7" finds one row in twenty, about 5,000 of 100,000; the
// demonstration books have their own payees.

export const seededWords = ["Payee7"];
const demoWords = ["Safeway", "Shell", "Amazon", "Netflix", "Costco"];

/** The words for the books whose register shows `drawnText`. */
export function searchWords(drawnText: string): readonly string[] {
  return /Payee\d/.test(drawnText) ? seededWords : demoWords;
}
