// When the host refuses a save because the open data file was moved, renamed or deleted while it
// was open, the books still live in the open connection: the person is offered to save them where
// they choose, and goes on in that copy. One offer at a time, however many saves were refused.

import { useEffect } from "preact/hooks";
import type { Db } from "../core/db";
import { ask, isNative, onDataFileGone } from "../platform/bridge";
import { runDataFileCommand } from "./dataFileCommand";

export function dataFileGoneQuestion(dbPath: string): string {
  return `The data file ${dbPath} was moved, renamed or deleted while it was open, so nothing more can be saved to it. Save a copy of your books where you choose, with everything saved so far, and go on in the copy?`;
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
