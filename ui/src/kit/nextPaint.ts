// Waiting until what the page drew is on screen: the next frame's callbacks run before it is drawn,
// and a task queued from them runs once it has been handed to the screen.

/** Resolves once the page's next frame has been drawn. */
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
}
