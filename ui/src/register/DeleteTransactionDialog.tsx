// The question before a transaction is deleted.

import { deleteTransaction } from "../core/transactions";
import { useApp } from "../kit/appContext";
import { DeleteQuestion } from "../kit/DeleteQuestion";

export function DeleteTransactionDialog({ txnId, onClose }: { txnId: number; onClose: () => void }) {
  const { act } = useApp()!;
  return (
    <DeleteQuestion title="Delete transaction?" onClose={onClose} onDelete={() => void act((t) => deleteTransaction(t, txnId), "Delete transaction")}>
      This also removes the other side of any transfer.
    </DeleteQuestion>
  );
}
