// The recovery screen's way out for a file that another window holds open: nothing is wrong with
// it, so the user may open it again once that window is closed, or open a different file. Either
// ends in the host's switch and a reload; a refusal shows under the buttons.

import { useState } from "preact/hooks";
import { errorMessage } from "../core/errorMessage";
import { dbSwitch } from "../platform/bridge";
import { askForDataFile } from "./dataFileDialog";

export function BusyFileActions({ path }: { path: string }) {
  const [switching, setSwitching] = useState(false);
  const [note, setNote] = useState<string | null>(null);

  const open = async (target: string | null) => {
    setNote(null);
    if (!target) return;
    setSwitching(true);
    try {
      await dbSwitch("open", target);
    } catch (failure) {
      setNote(errorMessage(failure));
      setSwitching(false);
      return;
    }
    window.location.reload();
  };

  return (
    <>
      <div class="row-flex">
        <button class="primary" disabled={switching} onClick={() => void open(path)}>
          Try again
        </button>
        <button disabled={switching} onClick={async () => void open(await askForDataFile("open", path))}>
          Open another file…
        </button>
      </div>
      {note !== null && <p class="toast-inline">{note}</p>}
    </>
  );
}
