// While a dialog is open the keyboard stays in it. It takes the focus as it opens (a field that one
// of its children focused keeps it, else its first control below the title bar takes it); Tab and
// Shift+Tab go round its own controls; focus that strays to the page behind (a view refocusing
// itself after a refresh, a pressed button that went away) comes back; and when it closes, the
// focus goes back to what had it before, unless whoever closed it put the focus somewhere else.

import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { keyName } from "./keyName";
import { tabStops } from "./tabStops";

function firstField(box: HTMLElement): HTMLElement {
  const stops = tabStops(box);
  const titleBar = box.querySelector(":scope > header");
  return stops.find((e) => !titleBar?.contains(e)) ?? stops[0] ?? box;
}

/** Tab past the last control goes to the first, Shift+Tab before the first to the last; within, the browser moves. */
function tabAround(event: KeyboardEvent, box: HTMLElement): void {
  const stops = tabStops(box);
  const from = document.activeElement;
  const onward = (e: HTMLElement) =>
    from !== null && from !== e && !e.contains(from) && (from.compareDocumentPosition(e) & (event.shiftKey ? Node.DOCUMENT_POSITION_PRECEDING : Node.DOCUMENT_POSITION_FOLLOWING)) !== 0;
  if (box.contains(from) && stops.some(onward)) return;
  event.preventDefault();
  (event.shiftKey ? stops[stops.length - 1] : stops[0])?.focus();
}

/**
 * Keeps the focus in the dialog whose panel is `panel` from its first drawing to its end. Answers
 * the panel's handler of Tab and of Escape, which calls `onClose` as the dialog's Cancel does.
 */
export function useKeptFocus(panel: { readonly current: HTMLElement | null }, onClose: () => void): (event: KeyboardEvent) => void {
  // Read while drawing, before any child of the dialog takes the focus.
  const [opener] = useState(() => document.activeElement);
  const close = useRef(onClose);
  close.current = onClose;

  const onKey = (event: KeyboardEvent) => {
    const box = panel.current;
    if (!box || event.isComposing || event.defaultPrevented) return;
    const key = keyName(event);
    if (key === "Escape") {
      event.preventDefault();
      close.current();
    } else if (key === "Tab") tabAround(event, box);
  };

  useLayoutEffect(() => {
    const box = panel.current!;
    let last: HTMLElement | null = null;
    let strayCheck = 0;
    if (!box.contains(document.activeElement)) firstField(box).focus();
    const onFocus = (event: FocusEvent) => {
      const target = event.target as HTMLElement;
      if (box.contains(target)) {
        last = target;
        return;
      }
      // A question asked over the dialog keeps the focus until it is answered.
      if (target.closest?.("[role=dialog]")) return;
      // Whoever closes the dialog may put the focus somewhere first: look again once it had the time to close.
      clearTimeout(strayCheck);
      strayCheck = window.setTimeout(() => {
        if (!box.contains(document.activeElement)) (last?.isConnected && box.contains(last) ? last : firstField(box)).focus();
      });
    };
    // Keys pressed while the focus is nowhere (on the page's body) still belong to the dialog.
    const onStrayKey = (event: KeyboardEvent) => {
      if (event.target === document.body || event.target === document.documentElement) onKey(event);
    };
    document.addEventListener("focusin", onFocus);
    document.addEventListener("keydown", onStrayKey);
    return () => {
      clearTimeout(strayCheck);
      document.removeEventListener("focusin", onFocus);
      document.removeEventListener("keydown", onStrayKey);
      const now = document.activeElement;
      const focusLeftHere = now === null || now === document.body || box.contains(now);
      if (opener instanceof HTMLElement && opener.isConnected && focusLeftHere) opener.focus();
    };
  }, []);

  return onKey;
}
