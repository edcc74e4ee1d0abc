// The question before a transaction is deleted; Delete is focused, so Enter confirms.

import { deleteTransaction } from "../../core/transactions";
import { useApp } from "../appContext";
import { focusOnMount } from "../focusOnMount";
import { Modal } from "../Modal";

export function DeleteTransactionDialog({ txnId, onClose }: { txnId: number; onClose: () => void }) {
  const { act } = useApp()!;
  return (
    <Modal title="Delete transaction?" onClose={onClose}>
      <p>This also removes the other side of any transfer.</p>
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button
          class="danger"
          ref={focusOnMount}
          onClick={() => {
            onClose();
            void act((t) => deleteTransaction(t, txnId), "Delete transaction");
          }}
        >
          Delete
        </button>
      </footer>
    </Modal>
  );
}
