import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { noticeShower } from "./toast";

describe("the toast's timer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("keeps a notice that repeats the text of an earlier one for its own full time", () => {
    let shown: { text: string } | null = null;
    const notify = noticeShower((update) => (shown = update(shown)));
    notify("Undid: Import");
    vi.advanceTimersByTime(4000);
    notify("Undid: Import");
    vi.advanceTimersByTime(2500);
    expect(shown).toEqual({ text: "Undid: Import" });
    vi.advanceTimersByTime(3500);
    expect(shown).toBeNull();
  });
});
