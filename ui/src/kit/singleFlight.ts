// An action that runs once at a time: a call made while it is still running is ignored, so a
// double click or a repeated Enter cannot store the same thing twice.

import { useRef, useState } from "preact/hooks";

export function singleFlight(run: () => Promise<void>): () => Promise<void> {
  let pending = false;
  return async () => {
    if (pending) return;
    pending = true;
    try {
      await run();
    } finally {
      pending = false;
    }
  };
}

/** singleFlight over the latest render's action, one guard for the component's whole life. */
export function useSingleFlight(run: () => Promise<void>): () => Promise<void> {
  const latest = useRef(run);
  latest.current = run;
  const [guarded] = useState(() => singleFlight(() => latest.current()));
  return guarded;
}
