// When the control with the focus goes away with what it did (a view left for another, a step of a
// screen replaced by the next, a menu closed by its entry, a row deleted by its button), the engine
// leaves the focus on the page's body and a keyboard user starts again from the top, as it does
// when the control's row is moved elsewhere in its list. This puts it where the work goes on: back
// on a control that was moved, on what took the place of the lost control (the next row, else the
// one before), else on the first control of its nearest container still shown, as soon as that holds
// one (a view draws its controls once its data has loaded); a list left with no row to go on from
// hands it to the first control of the nearest part of the view around it that has one. Focus that someone put elsewhere, or a
// press that left it nowhere on purpose, is never moved, nor one lost inside a dialog still open.

import { firstTabStop } from "./tabStops";

const nowhere = () => document.activeElement === null || document.activeElement === document.body;

/**
 * Watches `root` until the answered function stops it. `start`, when given, is a container whose
 * first control takes the focus once it has one, unless the focus went somewhere first (a page
 * that has just loaded has it nowhere).
 */
export function keepFocusInPlace(root: Element, start?: Element): () => void {
  // The control with the focus and its containers up to `root`, innermost first.
  let held: Element[] = [];
  let waiting: Element | null = start ?? null;

  const onFocus = (event: FocusEvent) => {
    waiting = null;
    held = [];
    for (let e = event.target instanceof Element ? event.target : null; e && e !== root; e = e.parentElement) held.push(e);
  };

  const connected = (node: Node | null): node is Element => node instanceof Element && node.isConnected;
  /** The element and the containers around it, up to the view's own (`start`) when it lies in that. */
  const enclosing = (e: Element): Element[] => {
    const bound = start?.contains(e) ? start : root;
    const chain: Element[] = [];
    for (let a: Element | null = e; a && a !== bound.parentElement; a = a.parentElement) chain.push(a);
    return chain;
  };
  const focusWaiting = () => {
    if (waiting?.isConnected && nowhere()) firstTabStop(waiting)?.focus();
  };

  const observer = new MutationObserver((records) => {
    if (!nowhere()) {
      waiting = null;
      return;
    }
    // A control moved with its row (a bill whose new date sorts it further down) is still there.
    const moved = held[0]?.isConnected && records.some((r) => [...r.removedNodes].some((node) => held.includes(node as Element)));
    if (moved) return (held[0] as HTMLElement).focus();
    if (held.length > 0 && !held[0].isConnected) {
      const removal = records.find((r) => [...r.removedNodes].some((node) => held.includes(node as Element)));
      // The container the lost control was taken from, or its nearest one still shown.
      const container = removal && connected(removal.target) ? removal.target : held.find(connected);
      const neighbours = removal ? [removal.nextSibling, removal.previousSibling].filter(connected) : [];
      held = [];
      // A dialog still open keeps the focus by its own rules (useKeptFocus).
      if (container?.closest("[role=dialog]")) return;
      // A list left without a row to go on from (its last bill entered or deleted) hands it to what is around it.
      const rowGone = removal !== undefined && [...removal.removedNodes].some((node) => node instanceof HTMLTableRowElement);
      const around = container ? (rowGone ? enclosing(container) : [container]) : [];
      const control = [...neighbours, ...around].map(firstTabStop).find((e) => e !== undefined);
      if (control) return control.focus();
      waiting = container ?? null;
    }
    focusWaiting();
  });
  observer.observe(root, { childList: true, subtree: true });
  focusWaiting();
  document.addEventListener("focusin", onFocus);
  return () => {
    observer.disconnect();
    document.removeEventListener("focusin", onFocus);
  };
}
