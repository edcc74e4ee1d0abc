// One step of the undo history for the frame's keys and File menu: what the toast says, and
// whether the views must reload. A failed step was rolled back; its message is shown, not lost.

import { changeSetOf, type ChangeSet } from "../core/changeSet";
import type { Db } from "../core/db";
import { redoStep, undoStep } from "../core/undo";
import { errorMessage } from "./errorMessage";
import type { UndoKey } from "./undoKeys";

/** What the toast says and, when the step ran, what it changed. */
export async function historyStep(db: Db, step: UndoKey): Promise<{ toast: string; change?: ChangeSet }> {
  try {
    const { label, logged } = step === "undo" ? await undoStep(db) : await redoStep(db);
    const done = step === "undo" ? "Undid" : "Redid";
    return {
      toast: label !== null ? `${done}: ${label}` : `Nothing to ${step}`,
      change: logged ? changeSetOf(logged) : "all",
    };
  } catch (failure) {
    return { toast: errorMessage(failure) };
  }
}
