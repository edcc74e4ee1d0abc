// Whether a change is still done, told from the undo log: the newest change's marker is taken when
// it is made, and asked about later. Undo deletes a group from its marker on, so a marker gone
// (or its place taken by a later change) while older history remains was undone; a marker trimmed
// away with the oldest history is still done, though no longer undoable.

import type { Db } from "./db";

/** The marker of the newest change; null when there is no history. */
export async function newestChange(db: Db): Promise<{ seq: number; label: string } | null> {
  if (!db.undo) return null;
  return (await db.get<{ seq: number; label: string }>("SELECT seq, label FROM undolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1")) ?? null;
}

export async function isUndone(db: Db, change: { seq: number; label: string }): Promise<boolean> {
  const marker = await db.get<{ label: string }>("SELECT label FROM undolog WHERE seq = ? AND sql IS NULL", [change.seq]);
  if (marker?.label === change.label) return false;
  const oldest = await db.get<{ seq: number | null }>("SELECT MIN(seq) AS seq FROM undolog");
  return oldest?.seq == null || oldest.seq <= change.seq;
}
