import { describe, expect, it } from "vitest";
import { joinMemoTags, splitMemoTags } from "./tags";

describe("memo tags", () => {
  it.each([
    ["Lunch #work", "Lunch", ["work"]],
    ["Lunch  #work trip #Ünïcode  #work #Ünïcode", "Lunch", ["work trip", "Ünïcode", "work"]],
    ["#only #tags", "", ["only", "tags"]],
    ["email a#b and #1 item", "email a#b and #1 item", []],
    ["  plain memo ", "plain memo", []],
    ["Room #42 #hotel", "Room #42", ["hotel"]],
  ])("splits %j", (text, memo, tags) => {
    expect(splitMemoTags(text)).toEqual({ memo, tags });
  });

  it("joins what it splits back", () => {
    const field = joinMemoTags("Lunch", "work, travel plans");
    expect(field).toBe("Lunch #work #travel plans");
    expect(splitMemoTags(field)).toEqual({ memo: "Lunch", tags: ["work", "travel plans"] });
    expect(joinMemoTags(null, null)).toBe("");
  });
});
