// How many of the page's data loads are under way. A view's heading shows before its figures
// arrive, so whoever waits for what a user waits for (the interface benchmark) waits for this to
// reach zero.

let inFlight = 0;

export function loadsInFlight(): number {
  return inFlight;
}

/** Runs the load, counted as under way until it settles either way. */
export async function countedLoad<T>(load: () => Promise<T>): Promise<T> {
  inFlight++;
  try {
    return await load();
  } finally {
    inFlight--;
  }
}
