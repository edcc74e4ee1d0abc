// Long work on the page's own thread (in a browser the database runs there too) gives the page a
// turn now and then, so that it draws its frames, and the work's progress, while the work goes on.

/** Milliseconds of work between two turns of the page: short enough for it to keep drawing. */
const sliceMs = 50;

/**
 * A pause to await between the steps of a long piece of work: it lets the page's other tasks run
 * (a frame, a key) once a slice of work time has passed since the last turn, else it goes straight on.
 */
export function workSlices(ms = sliceMs): () => Promise<void> {
  let since = performance.now();
  return async () => {
    if (performance.now() - since < ms) return;
    await new Promise<void>((resolve) => setTimeout(resolve));
    since = performance.now();
  };
}
