import { describe, expect, it } from "vitest";
import { fileTooLarge, largestImportFile } from "./fileSizeLimit";

describe("the largest file the import view reads", () => {
  it.each([
    ["books.qif", largestImportFile, true, null],
    ["books.QIF", largestImportFile + 1, true, "books.QIF is 32.0 MB, more than the 32.0 MB this view reads. Import it with “Large QIF file (100k+ transactions)…”, which reads it in the program itself."],
    ["books.qif", 100 << 20, false, "books.qif is 100.0 MB, more than the 32.0 MB this view reads. Export it from your bank or program in parts, for example a year at a time, and import each part."],
    ["bank.ofx", 100 << 20, true, "bank.ofx is 100.0 MB, more than the 32.0 MB this view reads. Export it from your bank or program in parts, for example a year at a time, and import each part."],
  ])("%s of %i bytes, the large QIF road %s: %s", (name, bytes, road, refusal) => {
    expect(fileTooLarge(name, bytes, road)).toBe(refusal);
  });
});
