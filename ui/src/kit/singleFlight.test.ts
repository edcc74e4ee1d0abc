import { describe, expect, it } from "vitest";
import { singleFlight } from "./singleFlight";

describe("singleFlight", () => {
  it("ignores calls while the action runs, and runs again once it has ended, failed or not", async () => {
    let runs = 0;
    let release = () => {};
    const save = singleFlight(async () => {
      runs++;
      await new Promise<void>((resolve) => (release = resolve));
      if (runs === 1) throw new Error("refused");
    });
    const first = save();
    await save();
    await save();
    expect(runs).toBe(1);
    release();
    await expect(first).rejects.toThrow("refused");
    const second = save();
    release();
    await second;
    expect(runs).toBe(2);
  });
});
