// The sidebar's "+ Add account" button with the dialog it opens.

import { useState } from "preact/hooks";
import { AddAccountDialog } from "./AddAccountDialog";

export function AddAccountButton() {
  const [adding, setAdding] = useState(false);
  return (
    <>
      <button class="add" onClick={() => setAdding(true)}>
        + Add account
      </button>
      {adding && <AddAccountDialog onClose={() => setAdding(false)} />}
    </>
  );
}
