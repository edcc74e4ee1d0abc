import { describe, expect, it } from "vitest";
import { joinMemoTags, splitEditedMemoTags, splitMemoTags } from "./tags";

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

  // A stored memo holding "#" words as text, shown with its tags and then edited.
  it.each([
    ["Order #ABC paid", [], "Order #ABC paid #shop", "Order #ABC paid", ["shop"]],
    ["Order #ABC paid", ["old"], "Order #ABC paid #old #shop", "Order #ABC paid", ["old", "shop"]],
    ["Order #ABC paid", ["old"], "Order #ABC paid #shop", "Order #ABC paid", ["shop"]],
    ["Order #ABC paid", [], "Order #ABC paid today", "Order #ABC paid today", []],
    ["Order #ABC paid", [], "Web Order #ABC paid", "Web Order #ABC paid", []],
    ["Order #ABC paid", [], "Order #ABC paid #shop #home", "Order #ABC paid", ["shop", "home"]],
    ["Order #ABC paid", [], "Order #ABC unpaid #late", "Order #ABC unpaid", ["late"]],
    ["Order #ABC paid", [], "Order #XYZ paid", "Order #XYZ paid", []],
    ["Order #ABC paid", [], "Order #ABC #ABC paid", "Order #ABC paid", ["ABC"]],
    ["Lunch", ["work"], "Lunch #work trip", "Lunch", ["work trip"]],
    ["", ["work"], "Room #42 #work", "Room #42", ["work"]],
  ])("keeps the memo %j with tags %j as memo text when edited to %j", (memo, tags, edited, savedMemo, savedTags) => {
    expect(splitEditedMemoTags(edited, joinMemoTags(memo, tags.join(", ")), memo)).toEqual({ memo: savedMemo, tags: savedTags });
  });

  // Tags typed among a stored memo's words: what was typed is the tag, the stored words stay memo.
  it.each([
    ["at the start", "Order #ABC paid", [], "#x Order #ABC paid", "Order #ABC paid", ["x"]],
    ["in the middle", "Order #ABC paid", [], "Order #ABC #x paid", "Order #ABC paid", ["x"]],
    ["before a stored # word", "Order #ABC paid", [], "Order #x #ABC paid", "Order #ABC paid", ["x"]],
    ["in the middle of a memo with tags", "Card 1234", ["old"], "Card #y 1234 #old", "Card 1234", ["y", "old"]],
    ["at the end", "Card 1234", [], "Card 1234 #y", "Card 1234", ["y"]],
    ["in two places", "Order #ABC paid", [], "Order #x #ABC paid #y", "Order #ABC paid", ["x", "y"]],
    ["in two places, with memo words", "Order #ABC paid", [], "Web Order #ABC #x trip paid today", "Web Order #ABC paid today", ["x trip"]],
    ["touching the stored word after it", "Order #ABC paid", [], "Order #ABC #xpaid", "Order #ABC paid", ["x"]],
    ["as a # glued to a stored word", "Order #ABC paid", [], "Order #ABC #paid", "Order #ABC #paid", []],
    ["over a stored word deleted", "Card 1234", [], "Card #y", "Card", ["y"]],
  ])("takes a tag typed %s as typed", (_where, memo, tags, edited, savedMemo, savedTags) => {
    expect(splitEditedMemoTags(edited, joinMemoTags(memo, tags.join(", ")), memo)).toEqual({ memo: savedMemo, tags: savedTags });
  });
});
