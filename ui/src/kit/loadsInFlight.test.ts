import { describe, expect, it } from "vitest";
import { countedLoad, loadsInFlight } from "./loadsInFlight";

describe("loads in flight", () => {
  it("counts each load until it settles, fulfilled or rejected", async () => {
    let finish: (value: number) => void = () => undefined;
    let fail: (reason: Error) => void = () => undefined;
    const ok = countedLoad(() => new Promise<number>((resolve) => (finish = resolve)));
    const bad = countedLoad(() => new Promise<number>((_, reject) => (fail = reject)));
    expect(loadsInFlight()).toBe(2);
    finish(7);
    expect(await ok).toBe(7);
    expect(loadsInFlight()).toBe(1);
    fail(new Error("no file"));
    await expect(bad).rejects.toThrow("no file");
    expect(loadsInFlight()).toBe(0);
  });

  it("counts a loader that throws before it answers a promise as settled", async () => {
    await expect(
      countedLoad(() => {
        throw new Error("bad period");
      }),
    ).rejects.toThrow("bad period");
    expect(loadsInFlight()).toBe(0);
  });
});
