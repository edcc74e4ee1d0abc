// Work a person has typed and not yet entered: the register's editor, a filled dialog, a view's form
// with its own button, a field that saves when it is left. Whoever holds such work registers while
// it is shown, so that the file is not changed and the window not closed under it without a word:
// the frame asks first, and a logout enters what it can.

import { useEffect, useRef, useState } from "preact/hooks";

export interface HeldWork {
  /** What is held, as the question names it: "the account you are adding". */
  what: string;
  /** True while it holds changes that are not in the books. */
  holds(): boolean;
  /** Why it cannot be entered as it stands (say a reconciliation whose difference is not 0); null when it can. */
  unready(): string | null;
  /** Enters the work as its own Enter, Save or leaving would; true when it was entered (a failure was told). */
  enter(): Promise<boolean>;
}

const holders = new Set<HeldWork>();

/** The registered work that holds changes now. */
export function workHeld(): HeldWork[] {
  return [...holders].filter((work) => work.holds());
}

/** Enters in turn every held work that can be entered; true when each held work was entered. */
export async function enterHeldWork(): Promise<boolean> {
  let all = true;
  for (const work of workHeld()) all = (work.unready() === null && (await work.enter())) && all;
  return all;
}

/**
 * Registers the component's work while it is mounted. `holds`, `save` and `unready` are read at the
 * time of asking. The work counts as entered when the save answers true, once the save leaves it
 * holding nothing, or once the save closed the component (an edit or a dialog ends with its save).
 * Answers whether the work holds changes now, for a dialog to tell its Modal (one function for the
 * component's life).
 */
export function useHeldWork(what: string, holds: () => boolean, save: () => Promise<boolean | void>, unready: () => string | null = () => null): () => boolean {
  const latest = useRef({ what, holds, save, unready });
  latest.current = { what, holds, save, unready };
  const [holdsNow] = useState(() => () => latest.current.holds());
  useEffect(() => {
    let mounted = true;
    const work: HeldWork = {
      get what() {
        return latest.current.what;
      },
      holds: holdsNow,
      unready: () => latest.current.unready(),
      enter: async () => (await latest.current.save()) === true || !mounted || !latest.current.holds(),
    };
    holders.add(work);
    return () => {
      mounted = false;
      holders.delete(work);
    };
  }, []);
  return holdsNow;
}

/** Whether a form differs from `start`, the form as it was first shown or last saved. */
export function formChanged<T>(form: T, start: T): boolean {
  return JSON.stringify(form) !== JSON.stringify(start);
}

/** useHeldWork for a form that holds work while it differs from `start`. */
export function useHeldForm<T>(what: string, form: T, start: T, save: () => Promise<boolean | void>): () => boolean {
  return useHeldWork(what, () => formChanged(form, start), save);
}
