// A long list drawn a part at a time: the first part at once, one more after each frame the page has
// drawn, until all of it is there. A preview of a thousand accounts never holds the window while its
// cards are built, and what is drawn first can be read and used meanwhile. A list that grows keeps
// what it has drawn.

import { useEffect, useState } from "preact/hooks";

/** How many of `total` items to draw now, `part` more after each frame. */
export function useGrowingCount(total: number, part: number): number {
  const [count, setCount] = useState(part);
  // Effects run once the frame that shows the last part has been drawn.
  useEffect(() => {
    if (count < total) setCount((drawn) => drawn + part);
  }, [count, total]);
  return Math.min(count, total);
}
