// A change that found no room on the disk. SQLite answers it with its own short text (also for a
// file at its size limit); the user reads in words what happened to the change.

import { errorMessage } from "./errorMessage";

const sqliteFullText = "database or disk is full";

export const diskFullMessage = "The disk is full, so this change was not saved. Free some space, then try again.";

/** The failure of a change that was rolled back, told in words when it was the full disk. */
export function rolledBackFailure(failure: unknown): unknown {
  return errorMessage(failure).includes(sqliteFullText) ? new Error(diskFullMessage) : failure;
}
