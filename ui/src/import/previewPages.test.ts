import { describe, expect, it } from "vitest";
import { accountPage, accountPageText } from "./previewPages";

describe("the pages of a preview's accounts", () => {
  it.each([
    [0, 0, { page: 0, pages: 1, first: 0, end: 0 }],
    [20, 0, { page: 0, pages: 1, first: 0, end: 20 }],
    [45, 1, { page: 1, pages: 3, first: 20, end: 40 }],
    [45, 2, { page: 2, pages: 3, first: 40, end: 45 }],
    // A preview read again with fewer accounts, or a page asked past the ends.
    [45, 7, { page: 2, pages: 3, first: 40, end: 45 }],
    [45, -1, { page: 0, pages: 3, first: 0, end: 20 }],
  ])("of %i accounts, page %i holds %j", (count, page, expected) => {
    expect(accountPage(count, page)).toEqual(expected);
  });

  it("says which accounts a page holds, in grouped digits", () => {
    expect(accountPageText(5000, 4980, 5000)).toBe("Accounts 4,981–5,000 of 5,000");
  });
});
