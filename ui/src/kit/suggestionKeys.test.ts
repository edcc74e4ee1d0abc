import { describe, expect, it } from "vitest";
import { closedList, suggestionKey } from "./suggestionKeys";

const shown = (active: number) => ({ shown: true, active });

describe("suggestionKey", () => {
  it.each([
    ["Escape closes a shown list", shown(-1), "Escape", 3, { list: closedList }],
    ["Escape with no list shown is not the list's", closedList, "Escape", 3, null],
    ["Enter takes the highlighted entry", shown(1), "Enter", 3, { list: closedList, pick: 1 }],
    ["Enter with nothing highlighted is not the list's", shown(-1), "Enter", 3, null],
    ["Enter with no list shown is not the list's", closedList, "Enter", 3, null],
    ["Down opens a closed list", closedList, "ArrowDown", 3, { list: shown(-1) }],
    ["Down highlights the next entry", shown(-1), "ArrowDown", 3, { list: shown(0) }],
    ["Down stops at the last entry", shown(2), "ArrowDown", 3, { list: shown(2) }],
    ["Up goes back to the text as typed", shown(0), "ArrowUp", 3, { list: shown(-1) }],
    ["Up with no list shown moves in the field", closedList, "ArrowUp", 3, null],
    ["Down with nothing to offer is not the list's", closedList, "ArrowDown", 0, null],
    ["Tab is the field's", shown(1), "Tab", 3, null],
  ] as const)("%s", (_, list, key, count, expected) => {
    expect(suggestionKey(list, key, count)).toEqual(expected);
  });
});
