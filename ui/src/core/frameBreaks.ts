// Long work on the page's own thread (reading a large file, its preview, an import into the
// browser's database) gives way now and then, so that the page draws frames and takes input while
// it runs: after a slice of work, the next step waits for a turn of the event loop.

/** Milliseconds of work between two breaks: short enough that the page never looks frozen. */
const sliceMs = 40;

export class FrameBreaks {
  private sliceEnd = performance.now() + sliceMs;

  /** Whether the slice is over: the work should `give` way before its next step. */
  due(): boolean {
    return performance.now() >= this.sliceEnd;
  }

  /** Resolves at once within a slice; past it, after a turn of the event loop, starting a new slice. */
  async give(): Promise<void> {
    if (!this.due()) return;
    await new Promise((resolve) => setTimeout(resolve, 0));
    this.sliceEnd = performance.now() + sliceMs;
  }
}
