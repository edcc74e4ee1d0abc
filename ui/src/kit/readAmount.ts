// Reading a typed amount for a save: an empty field is 0, text that is no amount is refused with a
// message instead of being saved as 0, and so is an amount too large to keep exactly.

import { typedMoney } from "../core/money";

export function readAmount(text: string, cur: string): number {
  if (text.trim() === "") return 0;
  const minor = typedMoney(text, cur);
  if (minor === null) throw new Error(`“${text.trim()}” is not an amount`);
  return minor;
}

/** The message `readAmount` refuses a typed amount with, or null when it reads (an empty field too). */
export function amountProblem(text: string, cur: string): string | null {
  try {
    readAmount(text, cur);
    return null;
  } catch (failure) {
    return (failure as Error).message;
  }
}
