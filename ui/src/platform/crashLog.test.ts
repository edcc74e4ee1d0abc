import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { crashLogKey, logCrash } from "./crashLog";

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (k) => items.get(k) ?? null,
    key: (i) => [...items.keys()][i] ?? null,
    removeItem: (k) => void items.delete(k),
    setItem: (k, v) => void items.set(k, String(v)),
  };
}

describe("crash log", () => {
  beforeEach(() => vi.stubGlobal("localStorage", memoryStorage()));
  afterEach(() => vi.unstubAllGlobals());

  const stored = () => JSON.parse(localStorage.getItem(crashLogKey)!);

  it("keeps the newest 20 entries, newest first, with absent fields left out", () => {
    for (let i = 0; i < 25; i++) logCrash(new Error(`e${i}`), { componentStack: "\n in View" });
    logCrash("plain text");
    const log = stored();
    expect(log).toHaveLength(20);
    expect(Object.keys(log[0])).toEqual(["at", "message"]);
    expect(log[0].message).toBe("plain text");
    expect(log[0].at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Object.keys(log[1])).toEqual(["at", "message", "stack", "componentStack"]);
    expect(log[1].message).toBe("e24");
    expect(log[19].message).toBe("e6");
  });

  it.each(["{not json", '"text"', '{"at":"2024-01-01"}'])("does not record over the corrupt log %s and does not throw", (corrupt) => {
    localStorage.setItem(crashLogKey, corrupt);
    expect(() => logCrash(new Error("boom"))).not.toThrow();
    expect(localStorage.getItem(crashLogKey)).toBe(corrupt);
  });

  it("swallows a storage that refuses writes", () => {
    vi.spyOn(localStorage, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => logCrash(new Error("boom"))).not.toThrow();
  });
});
