// The controls of a part of the page that Tab stops at, in the page's order: enabled, shown, and
// not taken out of the Tab path (tabindex -1).

const tabbable = "a[href], button:not(:disabled), input:not(:disabled):not([type=hidden]), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex='-1'])";

const isShown = (e: Element) => e.getClientRects().length > 0;

export function tabStops(box: Element): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(tabbable)].filter(isShown);
}

/** The element itself when Tab stops at it, else its first control; none when it holds no control. */
export function firstTabStop(box: Element): HTMLElement | undefined {
  if (box instanceof HTMLElement && box.matches(tabbable) && isShown(box)) return box;
  return tabStops(box)[0];
}
