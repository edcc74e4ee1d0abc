// The recovery screen's ways forward from a file that could not be used: another file or a new one,
// and, for a file that may open once what kept it is put right, the same file again. Each ends in
// the host's switch and a reload; a refusal shows under the buttons.

import { useState } from "preact/hooks";
import { errorMessage } from "../core/errorMessage";
import { dbSwitch } from "../platform/bridge";
import { askForDataFile } from "./dataFileDialog";

/**
 * `retryPath`: the file to try again, when trying it again may help. `damaged`: restoring a backup
 * is the way first offered, so none of these buttons stands out.
 */
export function RecoveryActions({ retryPath, damaged }: { retryPath?: string; damaged: boolean }) {
  const [switching, setSwitching] = useState(false);
  const [note, setNote] = useState<string | null>(null);

  const switchTo = async (mode: "open" | "new", chosen: Promise<string | null>) => {
    setNote(null);
    try {
      const target = await chosen;
      if (!target) return;
      setSwitching(true);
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
        {retryPath !== undefined && (
          <button class="primary" disabled={switching} onClick={() => void switchTo("open", Promise.resolve(retryPath))}>
            Try again
          </button>
        )}
        <button
          class={retryPath === undefined && !damaged ? "primary" : undefined}
          disabled={switching}
          onClick={() => void switchTo("open", askForDataFile("open", ""))}
        >
          Open another file…
        </button>
        <button disabled={switching} onClick={() => void switchTo("new", askForDataFile("new", ""))}>
          New file…
        </button>
      </div>
      {note !== null && <p class="toast-inline">{note}</p>}
    </>
  );
}
