// A field that saves when it is left (an account's name, a budget's amount) has no button to press:
// what is typed in it is typed work until it is left, entered at a logout or when the person
// answers Enter. Leaving it as the question opens saves it once; Enter then finds nothing more.

import { useRef } from "preact/hooks";
import { useHeldWork } from "./heldWork";

/**
 * Registers the field's work and answers its save, for its leaving. `typed` reads the field's text
 * now, `stored` is what the books hold, `savable` tells a text that is no change (say a blank name),
 * and `write` stores a text, answering whether it did.
 */
export function useLeaveSavedField(
  what: string,
  typed: () => string,
  stored: string,
  write: (text: string) => Promise<boolean>,
  savable: (text: string) => boolean = () => true,
): () => Promise<boolean> {
  // The text last sent, while its save runs or after it, until the stored text catches up.
  const sent = useRef<string | null>(null);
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
  return save;
}
