// Work a person has typed and not yet entered: the register's editor, a filled dialog. Whoever
// holds such work registers while it is shown, so that the file is not changed and the window not
// closed under it without a word: the frame asks first, and a logout enters what it can.

import { useEffect, useRef } from "preact/hooks";

export interface HeldWork {
  /** True while it holds changes that are not in the books. */
  holds(): boolean;
  /** Enters the work as its own Enter or Save would; true when it was entered (a failure was told). */
  enter(): Promise<boolean>;
}

const holders = new Set<HeldWork>();

/** The registered work that holds changes now. */
export function workHeld(): HeldWork[] {
  return [...holders].filter((work) => work.holds());
}

/** Enters every held work in turn; true when each was entered. */
export async function enterHeldWork(): Promise<boolean> {
  let all = true;
  for (const work of workHeld()) all = (await work.enter()) && all;
  return all;
}

/**
 * Registers the component's work while it is mounted. `holds` and `save` are read at the time of
 * asking; the work counts as entered once the save leaves it holding nothing, or once the save
 * closed the component (an edit or a dialog ends with its save).
 */
export function useHeldWork(holds: () => boolean, save: () => Promise<unknown>): void {
  const latest = useRef({ holds, save });
  latest.current = { holds, save };
  useEffect(() => {
    let mounted = true;
    const work: HeldWork = {
      holds: () => latest.current.holds(),
      enter: async () => {
        await latest.current.save();
        return !mounted || !latest.current.holds();
      },
    };
    holders.add(work);
    return () => {
      mounted = false;
      holders.delete(work);
    };
  }, []);
}
