// The question before a transaction is deleted, saying what goes with it; one that would take a
// reconciled entry with it is asked about that too.

import { deletionEffects } from "../core/deletionEffects";
import { deleteTransaction } from "../core/transactions";
import { useApp } from "../kit/appContext";
import { DeleteQuestion } from "../kit/DeleteQuestion";
import { useAsync } from "../kit/useAsync";
import { deleteQuestionText } from "./deleteQuestionText";
import { reconciledChangeAllowed } from "./reconciledQuestion";

export function DeleteTransactionDialog({ txnId, onClose }: { txnId: number; onClose: () => void }) {
  const { db, act, version } = useApp()!;
  const effects = useAsync(() => deletionEffects(db, txnId), [db, txnId, version], true);
  const remove = async () => {
    if (await reconciledChangeAllowed(db, txnId)) await act((t) => deleteTransaction(t, txnId), "Delete transaction");
  };
  return (
    <DeleteQuestion title="Delete transaction?" onClose={onClose} onDelete={() => void remove()}>
      {effects ? deleteQuestionText(effects) : "\u00a0"}
    </DeleteQuestion>
  );
}
