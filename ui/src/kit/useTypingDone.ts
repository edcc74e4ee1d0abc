// A text field read when the typing is done: on the engine's change event, which comes when the
// field is left or Enter is pressed after an edit, never on a key in the middle of a word. An
// onChange prop cannot ask for it: preact/compat, loaded for the suggestion list's portal, makes
// every text input's onChange an onInput. So the event is listened to on the field itself.

import { useCallback, useRef } from "preact/hooks";

/** A ref for the input that calls `done` with its text whenever the typing in it is done. */
export function useTypingDone(done: (text: string) => void): (input: HTMLInputElement | null) => void {
  const latest = useRef(done);
  latest.current = done;
  return useCallback((input: HTMLInputElement | null) => {
    input?.addEventListener("change", () => latest.current(input.value));
  }, []);
}
