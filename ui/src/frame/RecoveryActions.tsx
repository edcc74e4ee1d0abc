// The recovery screen's ways out for a file that was refused but is not damaged (another window
// holds it open, the host could not check it, or it is not a data file of ours): the user may try it
// again, open a different file, or start a new one. Each ends in the host's switch and a
// reload; a refusal shows under the buttons.

import { useState } from "preact/hooks";
import { errorMessage } from "../core/errorMessage";
import { dbSwitch } from "../platform/bridge";
import { askForDataFile } from "./dataFileDialog";
import type { UndamagedFileOffers } from "./undamagedFileOffers";

export function UndamagedFileActions({ path, offers }: { path: string; offers: UndamagedFileOffers }) {
  const [switching, setSwitching] = useState(false);
  const [note, setNote] = useState<string | null>(null);

  const switchTo = async (mode: "open" | "new", target: string | null) => {
    setNote(null);
    if (!target) return;
    setSwitching(true);
    try {
      await dbSwitch(mode, target);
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
        {offers.retry && (
          <button class="primary" disabled={switching} onClick={() => void switchTo("open", path)}>
            Try again
          </button>
        )}
        <button
          class={offers.retry ? undefined : "primary"}
          disabled={switching}
          onClick={async () => void switchTo("open", await askForDataFile("open", path))}
        >
          Open another file…
        </button>
        {offers.newFile && (
          <button disabled={switching} onClick={async () => void switchTo("new", await askForDataFile("new", path))}>
            New file…
          </button>
        )}
      </div>
      {note !== null && <p class="toast-inline">{note}</p>}
    </>
  );
}
