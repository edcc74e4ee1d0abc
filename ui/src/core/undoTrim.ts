// The statements that keep the undo log to its length, run by the database after each change.

/** Groups kept besides the newest one. */
export const undoTrimOffset = 100;

/**
 * Run by a labelled transaction before its commit: a change that logged something ends every redo;
 * one that logged nothing leaves no undo step; only the newest 101 groups are kept.
 */
export const trimUndoLogSql = [
  "DELETE FROM redolog WHERE (SELECT sql FROM undolog WHERE seq = (SELECT MAX(seq) FROM undolog)) IS NOT NULL;",
  "DELETE FROM undolog WHERE seq = (SELECT MAX(seq) FROM undolog) AND sql IS NULL;",
  `DELETE FROM undolog WHERE seq < (SELECT seq FROM undolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1 OFFSET ${undoTrimOffset});`,
].join("\n");
