// Which entries of a suggestion list a field offers for what is typed in it: those that hold the
// text, ignoring case, in the entry or its note; those that begin with it first, each group in the
// list's order. An entry that is the text itself, as the books compare names (letters in either
// case, blanks around it aside), is no suggestion in any field, and a long list is cut short.

import { nocase } from "../core/nocase";

export interface Suggestion {
  value: string;
  /** Shown beside the value, and matched as well: a security's name beside its symbol. */
  note?: string;
}

/** The most entries a list shows at once; typing more narrows it. */
export const shownSuggestions = 50;

export function suggestionMatches(entries: readonly Suggestion[], text: string): Suggestion[] {
  const wanted = text.trim().toLowerCase();
  const typed = nocase(text.trim());
  const first: Suggestion[] = [];
  const then: Suggestion[] = [];
  const seen = new Set<string>();
  for (const entry of entries) {
    if (first.length >= shownSuggestions) break;
    if (entry.value === "" || nocase(entry.value.trim()) === typed || seen.has(entry.value)) continue;
    const value = entry.value.toLowerCase();
    if (value.startsWith(wanted)) first.push(entry);
    else if (value.includes(wanted) || entry.note?.toLowerCase().includes(wanted)) then.push(entry);
    else continue;
    seen.add(entry.value);
  }
  return [...first, ...then].slice(0, shownSuggestions);
}
