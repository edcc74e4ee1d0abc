// The rows a scrolling box of fixed-height rows draws: those in view plus an overscan, measured
// from the box itself, so that a list of any length draws a few dozen rows at a time. The box's
// size is learnt when the engine has laid it out (and again whenever it changes), never by making
// it lay out the page at once: a page of a thousand such boxes (a preview of as many accounts)
// would otherwise be laid out once for each.

import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { rowHeight, visibleRange } from "./visibleRange";

/**
 * `headRows`: sticky heading rows inside the box above the first list row. Draw the rows
 * [first, end) between spacers of `first * rowHeight` and `(count - end) * rowHeight` pixels.
 */
export function useVisibleRows(count: number, headRows = 1) {
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 480 });
  const measure = () => {
    const shown = box.current;
    if (shown) setView((v) => (v.top === shown.scrollTop && v.height === shown.clientHeight ? v : { top: shown.scrollTop, height: shown.clientHeight }));
  };
  useLayoutEffect(() => {
    if (!box.current) return;
    const sized = new ResizeObserver(measure);
    sized.observe(box.current);
    return () => sized.disconnect();
  }, []);
  const { first, end } = visibleRange(Math.max(0, view.top - headRows * rowHeight), view.height, count);
  return { box, measure, first, end };
}
