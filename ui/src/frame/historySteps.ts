// The frame's undo and redo, one step at a time. A step that runs longer than a moment (the undo
// of a large import, of a category filing a million splits) says that it is working, and the view
// stays as it was until it is done; a key pressed meanwhile is refused in words, not queued behind
// it unseen nor lost.

import type { Db } from "../core/db";
import { redoLabel, undoLabel } from "../core/undoLog";
import { historyStep } from "./historyStep";
import type { UndoKey } from "./undoKeys";

/** How long a step runs before it says that it is working. */
export const workingAfterMs = 400;

export interface HistoryShow {
  /** The working text while a long step runs, null once it has ended. */
  working(text: string | null): void;
  notify(text: string): void;
  /** The step changed the books: the views reload. */
  changed(): void;
}

const verbs = { undo: ["Undoing", "undo"], redo: ["Redoing", "redo"] } as const;

/** What a key pressed while a step runs is told. */
export function stepRunningText(running: UndoKey, label: string | null): string {
  return `Still ${verbs[running][0].toLowerCase()}${label ? ` “${label}”` : ""}: wait until it is done, then press again.`;
}

/** Runs the steps asked for on `db`, one at a time, telling `show` what to draw. */
export function historySteps(db: Db, show: HistoryShow): (step: UndoKey) => Promise<void> {
  let running: { step: UndoKey; label: string | null } | null = null;
  return async (step) => {
    if (running) return show.notify(stepRunningText(running.step, running.label));
    const current: { step: UndoKey; label: string | null } = { step, label: null };
    running = current;
    const timer = setTimeout(() => show.working(`${verbs[step][0]}${current.label ? ` “${current.label}”` : ""}…`), workingAfterMs);
    try {
      current.label = await (step === "undo" ? undoLabel(db) : redoLabel(db)).catch(() => null);
      const { toast, done } = await historyStep(db, step);
      show.notify(toast);
      if (done) show.changed();
    } finally {
      clearTimeout(timer);
      show.working(null);
      running = null;
    }
  };
}
