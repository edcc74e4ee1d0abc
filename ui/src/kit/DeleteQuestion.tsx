// The question asked before anything is deleted; Delete is focused, so Enter confirms and Escape
// keeps it.

import type { ComponentChildren } from "preact";
import { focusOnMount } from "./focusOnMount";
import { Modal } from "./Modal";

interface DeleteQuestionProps {
  title: string;
  children: ComponentChildren;
  onDelete: () => void;
  onClose: () => void;
}

export function DeleteQuestion({ title, children, onDelete, onClose }: DeleteQuestionProps) {
  return (
    <Modal title={title} onClose={onClose}>
      <p>{children}</p>
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button
          class="danger"
          ref={focusOnMount}
          onClick={() => {
            onClose();
            onDelete();
          }}
        >
          Delete
        </button>
      </footer>
    </Modal>
  );
}
