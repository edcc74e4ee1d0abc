// The question asked before a change that would alter a reconciled transaction: the one edited or
// deleted, or the other side of one of its transfers in another register.

import type { Db } from "../core/db";
import { touchesReconciled } from "../core/reconciledSides";
import type { TxnInput } from "../core/transactions";
import { ask } from "../platform/bridge";

export const reconciledQuestion = "This transaction is reconciled. Change it anyway?";

/**
 * True when the change may go ahead: it alters nothing reconciled, or the user says so.
 * `readEdit` reads what an edit would save; without it the transaction is deleted.
 */
export async function reconciledChangeAllowed(db: Db, txnId: number, readEdit?: () => TxnInput): Promise<boolean> {
  let touches: boolean;
  try {
    touches = await touchesReconciled(db, txnId, readEdit ? readEdit() : null);
  } catch {
    // A form that does not read, or a change that cannot be worked out, goes on to the change
    // itself, which fails and says why.
    return true;
  }
  return !touches || ask(reconciledQuestion);
}
