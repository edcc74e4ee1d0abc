// Enter in a dialog's field presses the dialog's main button, as a form's default button would.

/** Elements whose own Enter means something else: buttons and links press themselves, text areas take a new line,
 * and a form inside the dialog (a card's own key field, say) submits itself. */
const ownEnter = "button, a, textarea, form";

export function mainButtonOnEnter(event: KeyboardEvent): void {
  if (event.key !== "Enter" || event.defaultPrevented || event.isComposing || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
  const target = event.target as HTMLElement;
  if (target.closest(ownEnter)) return;
  const main = (event.currentTarget as HTMLElement).querySelector<HTMLButtonElement>("footer button.primary");
  event.preventDefault();
  if (main && !main.disabled) main.click();
}
