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

describe("the record of notices", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("keeps each notice, numbered in order, after the toast is gone, and only the latest hundred", () => {
    const recentNotices = () => (globalThis as { bramloftNotices?: { seq: number; text: string }[] }).bramloftNotices ?? [];
    const notify = noticeShower(() => {});
    const first = recentNotices().at(-1)?.seq ?? 0;
    for (let i = 1; i <= 120; i++) notify(`Notice ${i}`);
    vi.advanceTimersByTime(10_000);
    const kept = recentNotices();
    expect(kept).toHaveLength(100);
    expect(kept[0]).toEqual({ seq: first + 21, text: "Notice 21" });
    expect(kept.at(-1)).toEqual({ seq: first + 120, text: "Notice 120" });
  });
});
