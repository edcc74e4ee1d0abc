import { describe, expect, it } from "vitest";
import { soakIterations } from "./registerSoak";

describe("the soak switch's answer", () => {
  it.each([
    [null, null],
    ["", null],
    ["many", null],
    ["0", null],
    ["0.5", null],
    ["-3", null],
    ["1", 1],
    ["2.5", 2.5],
    [" 40 ", 40],
  ])("%j asks for %j iterations", (answer, iterations) => {
    expect(soakIterations(answer)).toBe(iterations);
  });
});
