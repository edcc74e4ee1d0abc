// The frame's undo and redo, one step at a time. A step that runs longer than a moment (the undo
// of a large import, of a category filing a million splits) says that it is working, and the view
// stays as it was until it is done; a key pressed meanwhile is refused in words, not queued behind
// it unseen nor lost. In a browser the step holds the page's thread, so its panel goes up and is
// painted first, and its keys are heard only once it is done: their time stamps tell which were
// pressed while it ran. In the program the step leaves the thread free, and a quick one draws nothing.

import type { Db } from "../core/db";
import { redoLabel, undoLabel } from "../core/undoLog";
import { historyStep } from "./historyStep";
import type { UndoKey } from "./undoKeys";

/** How long a step that leaves the page's thread free runs before it puts up its working text. */
export const workingAfterMs = 400;

export interface HistoryShow {
  /**
   * The working text while a step runs, null once it has ended: put up as the step starts where it
   * holds the page's thread (the stylesheet shows it once the step has run a moment), else once it
   * has run `workingAfterMs`.
   */
  working(text: string | null): void;
  notify(text: string): void;
  /** The step changed the books: the views reload. */
  changed(): void;
  /** Given where a step holds the page's thread, which then cannot draw: resolves once the working text is on screen. */
  painted?(): Promise<void>;
}

const verbs = { undo: ["Undoing", "undo"], redo: ["Redoing", "redo"] } as const;

interface Step {
  step: UndoKey;
  label: string | null;
}

/** What a key pressed while a step runs is told. */
export function stepRunningText(running: UndoKey, label: string | null): string {
  return `Still ${verbs[running][0].toLowerCase()}${label ? ` “${label}”` : ""}: wait until it is done, then press again.`;
}

/**
 * Runs the steps asked for on `db`, one at a time, telling `show` what to draw. `pressedAt`, the
 * time stamp of the key that asks (on the clock of performance.now), refuses a press made before
 * the last step ended.
 */
export function historySteps(db: Db, show: HistoryShow): (step: UndoKey, pressedAt?: number) => Promise<void> {
  let running: Step | null = null;
  let last: Step & { endedAt: number } = { step: "undo", label: null, endedAt: -Infinity };
  return async (step, pressedAt = Infinity) => {
    const during = running ?? (pressedAt < last.endedAt ? last : null);
    if (during) return show.notify(stepRunningText(during.step, during.label));
    const current: Step = { step, label: null };
    running = current;
    const putUp = () => show.working(`${verbs[step][0]}${current.label ? ` “${current.label}”` : ""}…`);
    const { painted } = show;
    const timer = painted ? undefined : setTimeout(putUp, workingAfterMs);
    try {
      current.label = await (step === "undo" ? undoLabel(db) : redoLabel(db)).catch(() => null);
      if (painted) {
        putUp();
        await painted();
      }
      const { toast, done } = await historyStep(db, step);
      show.notify(toast);
      if (done) show.changed();
    } finally {
      clearTimeout(timer);
      show.working(null);
      running = null;
      last = { ...current, endedAt: performance.now() };
    }
  };
}
