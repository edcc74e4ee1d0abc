// One step of the undo history for the frame's keys and File menu: what the toast says, and
// whether the views must reload. A failed step was rolled back; its message is shown, not lost.

import type { Db } from "../core/db";
import { redoLast, undoLast } from "../core/undo";
import { errorMessage, fileHeldElsewhere } from "../core/errorMessage";
import type { UndoKey } from "./undoKeys";

/** What a step refused because another program holds the data file says: what was not done, and how to do it. */
export function heldElsewhereText(step: UndoKey): string {
  return `Another program is reading the data file; the ${step} was not done. Close it and ${step} again.`;
}

export async function historyStep(db: Db, step: UndoKey): Promise<{ toast: string; done: boolean }> {
  try {
    if (step === "undo") {
      const label = await undoLast(db);
      return { toast: label !== null ? `Undid: ${label}` : "Nothing to undo", done: true };
    }
    const label = await redoLast(db);
    return { toast: label !== null ? `Redid: ${label}` : "Nothing to redo", done: true };
  } catch (failure) {
    const text = errorMessage(failure);
    return { toast: text === fileHeldElsewhere ? heldElsewhereText(step) : text, done: false };
  }
}
