// The text shown for a failure: an error's message (also of an error-like object), or a thrown
// value (the host's plain error text) as it is. SQLite's own text for a row that names a removed
// one means nothing to the user and is put in plain words, as are its words for a data file that
// another program holds past the host's wait (its reader, its lock).

/** What a change refused because another program holds the data file says. */
export const fileHeldElsewhere = "Another program is reading the data file; nothing was saved. Close it and try again.";

const engineTexts: readonly [RegExp, string][] = [
  [/locking protocol|database is locked/, fileHeldElsewhere],
  [/FOREIGN KEY constraint failed/, "This change names an account, category or entry that no longer exists (an undo may have removed it). Nothing was saved."],
];

export function errorMessage(failure: unknown): string {
  const text = typeof failure === "object" && failure !== null && "message" in failure ? String(failure.message) : String(failure);
  return engineTexts.find(([raw]) => raw.test(text))?.[1] ?? text;
}
