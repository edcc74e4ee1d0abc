// The suggested schedules, kept until a table they are read from changes (or the day does): the
// bills page asks on every opening, and on a large file the look-back window takes long to read.

import { localToday } from "../core/dates";
import type { Db } from "../core/db";
import { detectRecurring, type RecurringSuggestion } from "./detectRecurring";

const readFrom = ["transactions", "payees", "splits", "recurring", "accounts", "loans"];

const kept = new WeakMap<Db, { key: string; suggestions: Promise<RecurringSuggestion[]> }>();

export function keptSuggestions(db: Db, today = localToday()): Promise<RecurringSuggestion[]> {
  const key = `${db.changes.lastTouch(readFrom)} ${today}`;
  const hit = kept.get(db);
  if (hit?.key === key) return hit.suggestions;
  const entry = { key, suggestions: detectRecurring(db, today) };
  kept.set(db, entry);
  // A failed read is asked again next time.
  entry.suggestions.catch(() => {
    if (kept.get(db) === entry) kept.delete(db);
  });
  return entry.suggestions;
}
