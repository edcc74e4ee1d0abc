// A press beside a dialog, on its dimmed backdrop, closes it as its Cancel would, but only while it
// holds no typed work: one stray press (aimed at the File menu under the backdrop, say) must not
// throw away what was typed. With work held the press is kept from moving the focus, so the field
// being typed in keeps it and the dialog stays as it was.

/**
 * Handles a press on the backdrop or anything in it: one on the backdrop itself calls `close`
 * unless `holdsWork` answers true at the time of the press.
 */
export function pressBeside(event: Pick<Event, "target" | "currentTarget" | "preventDefault">, holdsWork: () => boolean, close: () => void): void {
  if (event.target !== event.currentTarget) return;
  if (holdsWork()) event.preventDefault();
  else close();
}
