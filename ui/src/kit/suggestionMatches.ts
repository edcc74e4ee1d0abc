// Which entries of a suggestion list a field offers for what is typed in it: those that hold the
// text, as the books compare names (core/nameKey), in the entry or its note; those that begin with
// it first, each group in the list's order. An entry that is the text itself (blanks around it
// aside) is no suggestion in any field, and a long list is cut short.

import { nameKey } from "../core/nameKey";

export interface Suggestion {
  value: string;
  /** Shown beside the value, and matched as well: a security's name beside its symbol. */
  note?: string;
}

/** The most entries a list shows at once; typing more narrows it. */
export const shownSuggestions = 50;

export function suggestionMatches(entries: readonly Suggestion[], text: string): Suggestion[] {
  const wanted = nameKey(text.trim());
  const first: Suggestion[] = [];
  const then: Suggestion[] = [];
  const seen = new Set<string>();
  for (const entry of entries) {
    if (first.length >= shownSuggestions) break;
    if (entry.value === "" || seen.has(entry.value)) continue;
    const value = nameKey(entry.value);
    if (value.trim() === wanted) continue;
    if (value.startsWith(wanted)) first.push(entry);
    else if (value.includes(wanted) || (entry.note !== undefined && nameKey(entry.note).includes(wanted))) then.push(entry);
    else continue;
    seen.add(entry.value);
  }
  return [...first, ...then].slice(0, shownSuggestions);
}
