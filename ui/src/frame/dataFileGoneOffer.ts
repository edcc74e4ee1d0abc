// When the host refuses a save because the open data file was moved, renamed or deleted while it
// was open, the books still live in the open connection: the person is offered to save them where
// they choose, and goes on in that copy. One offer at a time, however many saves were refused.

import { useEffect } from "preact/hooks";
import type { Db } from "../core/db";
import { ask, isNative, onDataFileGone } from "../platform/bridge";
import { runDataFileCommand } from "./dataFileCommand";

// Cancel keeps the window on a file that takes no more saves: the question says what that loses,
// and where what was saved stays (the host writes the books of a file with no name left back into
// its old folder when it closes the file).
export function dataFileGoneQuestion(dbPath: string): string {
  return `The data file ${dbPath} was moved, renamed or deleted while it was open, so nothing more can be saved to it. Save a copy of your books where you choose, with everything saved so far, and go on in the copy? If you cancel, this change and every change you make after it are lost; what was saved before stays in the file where it now is, or, if it was deleted or moved to another disk, is written back into its old folder when the file is closed.`;
}

export function useDataFileGoneOffer(db: Db, dbPath: string, notify: (text: string) => void): void {
  useEffect(() => {
    if (!isNative) return undefined;
    let offered = false;
    return onDataFileGone(() => {
      if (offered) return;
      offered = true;
      void ask(dataFileGoneQuestion(dbPath))
        .then((save) => (save ? runDataFileCommand(db, dbPath, "saveas", notify) : undefined))
        .finally(() => {
          offered = false;
        });
    });
  }, [db, dbPath, notify]);
}
