// The rows a scrolling box of fixed-height rows draws: those in view plus an overscan, measured
// from the box itself, so that a list of any length draws a few dozen rows at a time.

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
    if (box.current) setView({ top: box.current.scrollTop, height: box.current.clientHeight });
  };
  useLayoutEffect(measure, []);
  const { first, end } = visibleRange(Math.max(0, view.top - headRows * rowHeight), view.height, count);
  return { box, measure, first, end };
}
