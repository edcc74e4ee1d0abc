import { describe, expect, it } from "vitest";
import { bulkLabel, filterCount, hasNextPage, pageCount } from "./stagePages";
import type { StageSummary } from "./staging";

describe("the pages of a staged import", () => {
  it.each([
    [0, 1, [false]],
    [200, 1, [false]],
    [401, 3, [true, true, false]],
  ])("cuts %i rows into %i pages; Next is offered on %j", (count, pages, next) => {
    expect(pageCount(count)).toBe(pages);
    expect(Array.from({ length: pages }, (_, p) => hasNextPage(p * 200, count))).toEqual(next);
  });

  it("counts a filter's rows from the summary, and names its bulk buttons", () => {
    const summary = { total: 10, new: 4, duplicate: 3, possible: 2, counterpart: 1 } as StageSummary;
    expect([null, "new", "duplicate", "possible", "counterpart"].map((f) => filterCount(summary, f as never))).toEqual([10, 4, 3, 2, 1]);
    expect([bulkLabel("Include", "duplicate"), bulkLabel("Skip", "possible")]).toEqual(["Include all duplicates", "Skip all possible duplicates"]);
  });
});
