// The undo history: temporary tables of the connection, filled by temporary triggers. An undo marker
// (a row with NULL sql and the change's label) opens a group; the rows after it, up to the next
// marker, are the logged statements that reverse that change. The history ends with the connection.

import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { undoTriggersSql } from "./undoTriggers";

/** The tracked tables; balance_snapshots is rebuilt, never undone; `meta` is logged by its writers (meta.ts). */
export const undoTables: readonly string[] = [
  "accounts", "categories", "payees", "transactions", "splits", "securities", "prices", "inv_txns",
  "lot_picks", "recurring", "tags", "txn_tags", "fx_rates", "rules", "budgets", "loans", "account_external_ids",
];

const undoTablesSql = [
  "PRAGMA recursive_triggers = ON;",
  "CREATE TEMP TABLE IF NOT EXISTS undolog (seq INTEGER PRIMARY KEY, sql TEXT, label TEXT);",
  "CREATE TEMP TABLE IF NOT EXISTS redolog (seq INTEGER PRIMARY KEY, sql TEXT, label TEXT, tip INTEGER);",
  "CREATE TEMP TABLE IF NOT EXISTS undo_state (active INTEGER NOT NULL);",
  "INSERT INTO undo_state SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM undo_state);",
].join("\n");

/**
 * Creates the log tables and the missing triggers and turns undo markers on. Idempotent per
 * connection: on the host a reloaded page finds the history of the open file and keeps it.
 */
export async function installUndo(db: Db): Promise<void> {
  await db.exec(undoTablesSql);
  const existing = new Set(
    (await db.query<{ name: string }>("SELECT name FROM temp.sqlite_master WHERE type = 'trigger'")).map((r) => r.name),
  );
  const missing = undoTables.filter((table) => !existing.has(`undo_${table}_d`));
  const tables = new Map<string, { columns: string[]; keys: { name: string; type: string }[] }>();
  if (missing.length > 0) {
    // Every missing table's columns in one query: one round trip to the host instead of one a table.
    const rows = await db.query<{ tbl: string; name: string; type: string; pk: number }>(
      "SELECT t.value AS tbl, c.name, c.type, c.pk FROM json_each(?) t JOIN pragma_table_info(t.value, 'main') c ORDER BY t.key, c.cid",
      [JSON.stringify(missing)],
    );
    for (const { tbl, name, type, pk } of rows) {
      let table = tables.get(tbl);
      if (!table) tables.set(tbl, (table = { columns: [], keys: [] }));
      table.columns.push(name);
      if (pk > 0) table.keys.push({ name, type });
    }
  }
  const scripts = [...tables].map(([table, { columns, keys }]) => {
    const rowidColumn = keys.length === 1 && keys[0].type.toUpperCase() === "INTEGER" ? keys[0].name : null;
    return undoTriggersSql(table, columns, rowidColumn);
  });
  if (scripts.length > 0) await db.exec(scripts.join("\n"));
  db.undo = true;
}

export async function undoTip(db: Db): Promise<number> {
  return (await db.get<{ m: number }>("SELECT COALESCE(MAX(seq), 0) AS m FROM undolog"))?.m ?? 0;
}

export async function undoLabel(db: Db): Promise<string | null> {
  if (!db.undo) return null;
  const row = await db.get<{ label: string }>("SELECT label FROM undolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1");
  return row?.label ?? null;
}

/** The label of the newest redo group while it can still be redone. */
export async function redoLabel(db: Db): Promise<string | null> {
  if (!db.undo) return null;
  const row = await db.get<{ label: string; tip: number }>(
    "SELECT label, tip FROM redolog WHERE sql IS NULL ORDER BY seq DESC LIMIT 1",
  );
  return row && row.tip === (await undoTip(db)) ? row.label : null;
}

/** The condition that a log row is an import's undo statement, which deletes everything the import wrote, snapshots first. */
export const isImportUndoSql = "sql GLOB 'DELETE FROM balance_snapshots*'";

/** A change that logged more statements than this is not read back: its readers reload everything instead. */
export const loggedReadLimit = 5000;

/** The statements logged after the undo log's row `seq`, in order; null (not known) when they are more than loggedReadLimit. */
export async function loggedAfter(reader: Pick<DbDriver, "query">, seq: number): Promise<string[] | null> {
  const rows = await reader.query("SELECT sql FROM undolog WHERE seq > ? ORDER BY seq LIMIT ?", [seq, loggedReadLimit + 1]);
  return rows.length <= loggedReadLimit ? rows.map((r) => r.sql as string) : null;
}
