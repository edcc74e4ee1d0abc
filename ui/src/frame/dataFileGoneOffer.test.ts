import { describe, expect, it } from "vitest";
import { dataFileGoneQuestion } from "./dataFileGoneOffer";

describe("the offer made when the open data file is gone", () => {
  it("says what Cancel loses and where the saved books stay", () => {
    const question = dataFileGoneQuestion("/home/u/F.sorvik");
    expect(question).toContain("/home/u/F.sorvik was moved, renamed or deleted");
    expect(question).toContain("If you cancel, this change and every change you make after it are lost");
    expect(question).toContain("is written back into its old folder when the file is closed");
  });
});
