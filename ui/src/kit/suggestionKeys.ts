// The keys of a field's suggestion list. While the list shows, the arrows move through it, Enter
// takes the highlighted entry and Escape closes the list: those keys are the list's, and go no
// further (a dialog stays open, a row keeps what was typed, nothing is saved). With the list
// closed, Down opens it and every other key is the field's and its surroundings'.

export interface SuggestionList {
  /** Whether the list shows; it shows only while it has entries. */
  shown: boolean;
  /** The highlighted entry, or -1 for none (the text as typed). */
  active: number;
}

export const closedList: SuggestionList = { shown: false, active: -1 };

export interface SuggestionKeyResult {
  list: SuggestionList;
  /** The entry taken into the field. */
  pick?: number;
}

/** What a key does to a list of `count` entries; null when the key is not the list's. */
export function suggestionKey(list: SuggestionList, key: string, count: number): SuggestionKeyResult | null {
  if (count === 0) return null;
  if (!list.shown) return key === "ArrowDown" ? { list: { shown: true, active: -1 } } : null;
  switch (key) {
    case "ArrowDown":
      return { list: { shown: true, active: Math.min(count - 1, list.active + 1) } };
    case "ArrowUp":
      return { list: { shown: true, active: Math.max(-1, list.active - 1) } };
    case "Enter":
      return list.active < 0 ? null : { list: closedList, pick: list.active };
    case "Escape":
      return { list: closedList };
    default:
      return null;
  }
}
