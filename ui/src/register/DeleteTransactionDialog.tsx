// The question before a transaction is deleted; one that would take a reconciled entry with it
// is asked about that too.

import { deleteTransaction } from "../core/transactions";
import { useApp } from "../kit/appContext";
import { DeleteQuestion } from "../kit/DeleteQuestion";
import { reconciledChangeAllowed } from "./reconciledQuestion";

export function DeleteTransactionDialog({ txnId, onClose }: { txnId: number; onClose: () => void }) {
  const { db, act } = useApp()!;
  const remove = async () => {
    if (await reconciledChangeAllowed(db, txnId)) await act((t) => deleteTransaction(t, txnId), "Delete transaction");
  };
  return (
    <DeleteQuestion title="Delete transaction?" onClose={onClose} onDelete={() => void remove()}>
      This also removes the other side of any transfer.
    </DeleteQuestion>
  );
}
