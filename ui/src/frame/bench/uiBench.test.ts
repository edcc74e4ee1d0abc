import { afterEach, describe, expect, it, vi } from "vitest";
import { waitForUi } from "./uiBench";

/** Frames whose own timestamps lie `early` ms before the clock at the moment they run, as a frame begun before the measured action reports. */
function framesStampedEarly(early: number): void {
  vi.stubGlobal("requestAnimationFrame", (callback: (stamp: number) => void) => setTimeout(() => callback(performance.now() - early), 1));
}

describe("waitForUi", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["shown at once", 0],
    ["shown after two frames", 2],
  ])("never answers a time before the action it measures (%s)", async (_, framesBefore) => {
    framesStampedEarly(16);
    let checks = 0;
    const start = performance.now();
    const end = await waitForUi(() => checks++ >= framesBefore);
    expect(end).toBeGreaterThanOrEqual(start);
  });
});
