// Which stored name a name as written finds. Names are one name by their keys (./nameKey), yet a
// file of an earlier build may hold two names of one key ("Épargne" beside "épargne"): a name spelt
// exactly as one of them (in NFC) finds that one, any other spelling the first stored. Every lookup
// of an account, category, payee, security or tag by its name keeps this rule, among names read or
// among the rows SQL found by the key; the host keeps the same (src/base/name_index.h).

import { nameKey, storedName } from "./nameKey";

/**
 * Of the stored rows a name finds (first stored first), the one it means: the one spelt as written
 * (in NFC), else the first.
 */
export function meantOf<T>(rows: readonly T[], name: string, nameOf: (row: T) => string): T | undefined {
  if (rows.length <= 1) return rows[0];
  const spelling = storedName(name);
  return rows.find((row) => storedName(nameOf(row)) === spelling) ?? rows[0];
}

/** Stored names by their keys, each found as `meantOf` finds it. */
export class NameIndex<T> {
  private readonly byKey = new Map<string, T[]>();

  /** `rows` first stored first. */
  constructor(
    private readonly nameOf: (row: T) => string,
    rows: Iterable<T> = [],
  ) {
    for (const row of rows) this.add(row);
  }

  /** Adds a row stored after those already held. */
  add(row: T): void {
    const key = nameKey(storedName(this.nameOf(row)));
    const rows = this.byKey.get(key);
    if (rows) rows.push(row);
    else this.byKey.set(key, [row]);
  }

  find(name: string): T | undefined {
    return meantOf(this.byKey.get(nameKey(storedName(name))) ?? [], name, this.nameOf);
  }
}

/** The row a name finds among rows read in any order, the first stored being the lowest id. */
export function findNamed<T extends { id: number }>(rows: readonly T[], name: string, nameOf: (row: T) => string): T | undefined {
  const key = nameKey(storedName(name));
  const named = rows.filter((row) => nameKey(storedName(nameOf(row))) === key).sort((a, b) => a.id - b.id);
  return meantOf(named, name, nameOf);
}
