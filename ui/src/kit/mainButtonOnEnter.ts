// Enter in a field presses the button it belongs to, as a form's default button would: in a
// dialog its main button, in an add row (a new budget, a new rate) that row's button.

import { keyName } from "./keyName";

/** Elements whose own Enter means something else: buttons and links press themselves, text areas take a new line,
 * and a form inside the dialog (a card's own key field, say) submits itself. */
const ownEnter = "button, a, textarea, form";

/** A key handler that runs `press` for a plain Enter, not yet taken, in a field rather than on something with an Enter of its own; the
 * Enter does nothing else (a select box does not open). */
export function onEnterInField(press: (event: KeyboardEvent) => void): (event: KeyboardEvent) => void {
  return (event) => {
    if (keyName(event) !== "Enter" || event.defaultPrevented || event.isComposing || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    if ((event.target as HTMLElement).closest(ownEnter)) return;
    event.preventDefault();
    press(event);
  };
}

export const mainButtonOnEnter = onEnterInField((event) => {
  const main = (event.currentTarget as HTMLElement).querySelector<HTMLButtonElement>("footer button.primary");
  if (main && !main.disabled) main.click();
});
