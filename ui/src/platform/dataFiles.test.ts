import { describe, expect, it } from "vitest";
import { baseName, copyName } from "./dataFiles";

describe("data-file names", () => {
  it.each([
    ["/home/ann/Finances.sorvik", "Finances.sorvik"],
    ["C:\\Users\\ann\\Books.db", "Books.db"],
    ["C:\\Users/ann\\mixed/last.sqlite3", "last.sqlite3"],
    ["plain.sorvik", "plain.sorvik"],
    ["/ends/with/", ""],
  ])("baseName of %s is %s", (path, name) => {
    expect(baseName(path)).toBe(name);
  });

  it.each([
    ["Finances.sorvik", "Finances copy.sorvik"],
    ["Books.sqlite3", "Books copy.sqlite3"],
    ["Books", "Books copy"],
    ["my.books.db", "my.books copy.db"],
    ["odd.name-1", "odd.name-1 copy"],
    ["trailing.", "trailing. copy"],
    ["Bücher.dätei", "Bücher copy.dätei"],
    ["Kassenbuch.bu\u0308cher", "Kassenbuch copy.bu\u0308cher"],
    ["Bücher.v 2", "Bücher.v 2 copy"],
  ])("the copy of %s is proposed as %s", (name, copy) => {
    expect(copyName(name)).toBe(copy);
  });
});
