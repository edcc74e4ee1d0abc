// A data-file command of the desktop program: the file chosen in its dialog (or given), the host's
// switch, and a reload, so the page never changes files while it runs.

import type { Db } from "../core/db";
import { errorMessage } from "../core/errorMessage";
import { dbSwitch } from "../platform/bridge";
import { noteCopyMade } from "./copyNotice";
import { askForDataFile, type FileMode } from "./dataFileDialog";
import { settleHeldWork } from "./HeldWorkQuestion";

/**
 * Runs the command on `path`, or on the file chosen in its dialog (nothing when that is cancelled);
 * typed work not yet entered is entered or discarded first, as the person answers (their Cancel
 * keeps the file and the work); a failure is told through `notify`. The host refuses to switch while a change is open, so the
 * switch waits for the queued changes; once it has switched, nothing queued behind it may run before
 * the reload, or it would write into the new file what was meant for the old one.
 */
export async function runDataFileCommand(db: Db, dbPath: string, mode: FileMode, notify: (text: string) => void, path?: string): Promise<void> {
  try {
    const target = path ?? (await askForDataFile(mode, dbPath));
    if (!target || !(await settleHeldWork())) return;
    await db.betweenTransactions(async () => {
      await dbSwitch(mode, target);
      if (mode === "saveas") noteCopyMade(target);
      window.location.reload();
      await new Promise<never>(() => undefined);
    });
  } catch (failure) {
    notify(errorMessage(failure));
  }
}
