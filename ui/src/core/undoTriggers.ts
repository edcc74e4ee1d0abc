// The temporary triggers that log, for every changed row of a tracked table, the statement that
// reverses the change. Rows are addressed by rowid, with their values as SQLite literals (quote()).
// An update's reversal leaves out the column that is the rowid itself (an INTEGER PRIMARY KEY): the
// WHERE clause already names it, and assigning a parent key, even its own value, makes SQLite look
// through every child row that refers to it (all of an account's transactions, for one).
//
// `meta` rows are logged by key instead, by the meta writers themselves (the host lets no trigger
// watch `meta`), in two fixed statement forms that replay recognises (metaStatement), so that undo
// can reach `meta` through the host's typed meta commands: the host refuses every plain SQL write
// to `meta`. Keys beginning "secret:" are never logged.

const active = "WHEN (SELECT active FROM undo_state)";

function logged(sqlExpr: string): string {
  return `INSERT INTO undolog(sql) VALUES (${sqlExpr});`;
}

function rowTriggers(table: string, columns: readonly string[], rowidColumn: string | null): string[] {
  const joined = (parts: string[]) => parts.join("||','||");
  const assignments = joined(columns.filter((c) => c !== rowidColumn).map((c) => `'${c}='||quote(old.${c})`));
  const values = joined(columns.map((c) => `quote(old.${c})`));
  const head = (suffix: string, event: string) =>
    `CREATE TEMP TRIGGER undo_${table}_${suffix} AFTER ${event} ON main.${table} ${active} BEGIN`;
  return [
    `${head("i", "INSERT")} ${logged(`'DELETE FROM ${table} WHERE rowid='||new.rowid`)} END;`,
    `${head("u", "UPDATE")} ${logged(`'UPDATE ${table} SET '||${assignments}||' WHERE rowid='||old.rowid`)} END;`,
    `${head("d", "DELETE")} ${logged(`'INSERT INTO ${table}(rowid,${columns.join(",")}) VALUES('||old.rowid||','||${values}||')'`)} END;`,
  ];
}

const metaSetPrefix = "INSERT OR REPLACE INTO meta(key,value) VALUES(";
const metaDelPrefix = "DELETE FROM meta WHERE key=";

/**
 * The statement that logs, while logging is active, how to put back `meta`'s row of `key` as it
 * stands: its value, or its absence (for a write about to delete it: nothing, when it is absent). The
 * logged forms travel as parameters, so that no text guard reads them as a write to `meta`.
 */
export function metaUndoLog(key: string, deleting: boolean): { sql: string; params: string[] } {
  const sql = [
    "INSERT INTO undolog(sql) SELECT CASE WHEN m.key IS NULL THEN ?3||quote(k.key) ELSE ?2||quote(m.key)||','||quote(m.value)||')' END",
    "FROM (SELECT ?1 AS key) k LEFT JOIN main.meta m ON m.key = k.key",
    `WHERE (SELECT active FROM undo_state) AND k.key NOT LIKE 'secret:%'${deleting ? " AND m.key IS NOT NULL" : ""}`,
  ].join(" ");
  return { sql, params: [key, metaSetPrefix, metaDelPrefix] };
}

/** The script that creates the three undo triggers of a tracked table with these columns, `rowidColumn` its INTEGER PRIMARY KEY (null: none). */
export function undoTriggersSql(table: string, columns: readonly string[], rowidColumn: string | null = null): string {
  return rowTriggers(table, columns, rowidColumn).join("\n");
}

export interface MetaStatement {
  key: string;
  /** null: the key is deleted. */
  value: string | null;
}

function regexEscape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const textLiteral = "'(?:[^']|'')*'";
const metaSetForm = new RegExp(`^${regexEscape(metaSetPrefix)}(${textLiteral}),(${textLiteral})\\)$`);
const metaDelForm = new RegExp(`^${regexEscape(metaDelPrefix)}(${textLiteral})$`);

function unquote(literal: string): string {
  return literal.slice(1, -1).replace(/''/g, "'");
}

/** The `meta` write a logged statement stands for (value null: delete the key), or null. */
export function metaStatement(sql: string): MetaStatement | null {
  const set = metaSetForm.exec(sql);
  if (set) return { key: unquote(set[1]), value: unquote(set[2]) };
  const del = metaDelForm.exec(sql);
  return del ? { key: unquote(del[1]), value: null } : null;
}
