// What the page read from the books to keep on screen for the user to act on later (an import's
// preview, a staged file checked against the books): it holds only while no change has been made
// since. The read runs between transactions, so no change is half done under it, and it is stamped
// with the change version it saw; a change made later (an undo, a redo, an edit) raises the version.

import type { Db } from "./db";

export interface BooksRead<T> {
  value: T;
  /** The change version of the books the value was read from. */
  readAt: number;
}

/** Runs `read` in the queue's turn, outside any transaction, and stamps what it answers. */
export function readBooks<T>(db: Db, read: () => Promise<T>): Promise<BooksRead<T>> {
  return db.betweenTransactions(async () => {
    const readAt = db.changes.version;
    return { value: await read(), readAt };
  });
}

/** True when a change that touched anything was made after `readAt`; a step that found nothing to do is none. */
export function booksChangedSince(db: Db, readAt: number): boolean {
  const change = db.changes.since(readAt);
  return change === "all" || change.size > 0;
}

/** What acting on a read the books have since changed under fails with, having done nothing. */
export class BooksChanged extends Error {
  constructor() {
    super("The books changed since this was read");
  }
}

/** Throws BooksChanged when the books changed after `readAt`; run in the queue's turn, so nothing can change before the act that follows. */
export function ensureBooksUnchanged(db: Db, readAt: number): void {
  if (booksChangedSince(db, readAt)) throw new BooksChanged();
}
