// One step of the undo history for the frame's keys and File menu: what the toast says, and
// whether the views must reload. A failed step was rolled back; its message is shown, not lost.

import type { Db } from "../core/db";
import { redoLast, undoLast } from "../core/undo";
import { errorMessage } from "../core/errorMessage";
import type { UndoKey } from "./undoKeys";

export async function historyStep(db: Db, step: UndoKey): Promise<{ toast: string; done: boolean }> {
  try {
    if (step === "undo") {
      const label = await undoLast(db);
      return { toast: label !== null ? `Undid: ${label}` : "Nothing to undo", done: true };
    }
    const label = await redoLast(db);
    return { toast: label !== null ? `Redid: ${label}` : "Nothing to redo", done: true };
  } catch (failure) {
    return { toast: errorMessage(failure), done: false };
  }
}
