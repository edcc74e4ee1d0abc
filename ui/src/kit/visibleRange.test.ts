import { describe, expect, it } from "vitest";
import { visibleRange } from "./visibleRange";

describe("visibleRange", () => {
  it.each([
    ["top of a long list", 0, 600, 100_000, 0, 34],
    ["middle: ten rows of overscan each side", 26_000, 600, 100_000, 990, 1034],
    ["end of the list", 2500 * 26 - 600, 600, 2500, 2466, 2500],
    ["a list shorter than the view", 0, 600, 5, 0, 5],
    ["an offset left over from a longer list", 50_000, 600, 5, 0, 5],
  ])("%s", (_name, top, height, count, first, end) => {
    expect(visibleRange(top, height, count)).toEqual({ first, end });
  });
});
