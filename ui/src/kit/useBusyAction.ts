// One action of a card at a time: its busy value shows while it runs and a call made meanwhile is
// ignored; `started` runs first, a failure's message goes to `failed`, and `settled` runs when the
// action ends either way (a card reads its state again there).

import { useRef, useState } from "preact/hooks";
import { errorMessage } from "../core/errorMessage";

export interface BusyActionHooks {
  started?: () => void;
  failed: (text: string) => void;
  settled: () => void;
}

export function useBusyAction<B>(idle: B, hooks: BusyActionHooks) {
  const [busy, setBusy] = useState<B>(idle);
  const running = useRef(false);

  const perform = async (what: B, work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(what);
    hooks.started?.();
    try {
      await work();
    } catch (failure) {
      hooks.failed(errorMessage(failure));
    } finally {
      running.current = false;
      setBusy(idle);
      hooks.settled();
    }
  };

  return { busy, setBusy, perform };
}
