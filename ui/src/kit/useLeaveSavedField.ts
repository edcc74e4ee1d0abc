// A field that saves when it is left (an account's name, a budget's amount) has no button to press:
// what is typed in it is typed work until it is left, entered at a logout or when the person
// answers Enter. The focus going to what asks before it changes anything (the File menu, the
// question about typed work) or out of the window does not leave the field: it saves once the focus
// or a press lands elsewhere on the page, so that the question tells the truth and Discard leaves
// the books as they were.

import type { JSX } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { useHeldWork } from "./heldWork";

/** The attributes of a part of the frame that asks about typed work before it changes anything. */
export const asksFirst = { "data-asks-first": "" } as const;

const inAsksFirst = (target: EventTarget | null) => target instanceof Element && target.closest("[data-asks-first]") !== null;

/** Whether the field's blur leaves it: not when the window lost the focus (the field keeps it), nor for a part that asks first. */
function leaves(event: FocusEvent): boolean {
  return document.activeElement !== event.currentTarget && !inAsksFirst(event.relatedTarget);
}

/**
 * Registers the field's work and answers its blur handler. `typed` reads the field's text now,
 * `stored` is what the books hold, `savable` tells a text that is no change (say a blank name), and
 * `write` stores a text, answering whether it did.
 */
export function useLeaveSavedField(
  what: string,
  typed: () => string,
  stored: string,
  write: (text: string) => Promise<boolean>,
  savable: (text: string) => boolean = () => true,
): (event: JSX.TargetedFocusEvent<HTMLElement>) => void {
  // The text last sent, while its save runs or after it, until the stored text catches up.
  const sent = useRef<string | null>(null);
  // Ends the wait for where the focus goes after a blur that did not leave the field.
  const stopWaiting = useRef<() => void>(() => undefined);
  useEffect(() => () => stopWaiting.current(), []);

  const changed = () => {
    const text = typed();
    return savable(text) && text !== stored && text !== sent.current;
  };
  const save = async () => {
    if (!changed()) return true;
    const text = typed();
    sent.current = text;
    const saved = await write(text);
    if (!saved) sent.current = null;
    return saved;
  };
  useHeldWork(what, changed, save);

  return (event) => {
    stopWaiting.current();
    if (leaves(event)) return void save();
    const field = event.currentTarget;
    const landed = (next: Event) => {
      if (inAsksFirst(next.target)) return;
      stopWaiting.current();
      // Back in the field, its next blur decides.
      if (next.target !== field) void save();
    };
    document.addEventListener("focusin", landed, true);
    document.addEventListener("pointerdown", landed, true);
    stopWaiting.current = () => {
      document.removeEventListener("focusin", landed, true);
      document.removeEventListener("pointerdown", landed, true);
      stopWaiting.current = () => undefined;
    };
  };
}
