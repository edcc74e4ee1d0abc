// What a change touched, read from the statements its undo step logged. The undo triggers log, for
// every row a change touches, a statement in one of three forms that names the row's table and
// rowid and carries its values before the change (none for a row the change inserted). So the
// log tells which rows to read again, and what they held, without reading anything else again.
// A statement of any other form (an import's undo statement) leaves the change unknown: "all".

import type { Row, SqlValue } from "./dbDriver";
import { metaStatement } from "./undoTriggers";

/**
 * A touched table's rows by rowid, each with its values before the change (null: it did not
 * exist); an updated row's values leave out its rowid column, which the statement names instead.
 */
export type RowsBefore = Map<number, Row | null>;

/** The touched tables (a table-level touch has no rows), or "all" when what changed is not known. */
export type ChangeSet = "all" | Map<string, RowsBefore>;

const deleteForm = /^DELETE FROM (\w+) WHERE rowid=(-?\d+)$/;
const updateForm = /^UPDATE (\w+) SET ([\s\S]*) WHERE rowid=(-?\d+)$/;
const insertForm = /^INSERT INTO (\w+)\(rowid,([\w,]+)\) VALUES\(([\s\S]*)\)$/;
const numberLiteral = /^-?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/;

/** Reads SQLite's quote() literals one after another. */
class Literals {
  at = 0;

  constructor(private readonly text: string) {}

  done(): boolean {
    return this.at >= this.text.length;
  }

  /** Consumes the expected text; false when it is not next. */
  skip(expected: string): boolean {
    if (!this.text.startsWith(expected, this.at)) return false;
    this.at += expected.length;
    return true;
  }

  name(): string | null {
    const match = /^\w+/.exec(this.text.slice(this.at, this.at + 64));
    if (!match) return null;
    this.at += match[0].length;
    return match[0];
  }

  value(): SqlValue | undefined {
    if (this.skip("NULL")) return null;
    if (this.text[this.at] === "'") return this.quoted();
    if (this.text.startsWith("X'", this.at)) {
      const end = this.text.indexOf("'", this.at + 2);
      if (end < 0) return undefined;
      const hex = this.text.slice(this.at + 2, end);
      this.at = end + 1;
      return Uint8Array.from(hex.match(/../g) ?? [], (byte) => parseInt(byte, 16));
    }
    const match = numberLiteral.exec(this.text.slice(this.at, this.at + 64));
    if (!match) return undefined;
    this.at += match[0].length;
    return Number(match[0]);
  }

  private quoted(): string | undefined {
    let out = "";
    let from = this.at + 1;
    for (;;) {
      const quote = this.text.indexOf("'", from);
      if (quote < 0) return undefined;
      out += this.text.slice(from, quote);
      if (this.text[quote + 1] === "'") {
        out += "'";
        from = quote + 2;
      } else {
        this.at = quote + 1;
        return out;
      }
    }
  }
}

function assignments(text: string): Row | null {
  const read = new Literals(text);
  const row: Row = {};
  do {
    const column = read.name();
    if (column === null || !read.skip("=")) return null;
    const value = read.value();
    if (value === undefined) return null;
    row[column] = value;
  } while (read.skip(","));
  return read.done() ? row : null;
}

function insertedRow(columns: string[], text: string): { rowid: number; row: Row } | null {
  const read = new Literals(text);
  const values: SqlValue[] = [];
  do {
    const value = read.value();
    if (value === undefined) return null;
    values.push(value);
  } while (read.skip(","));
  if (!read.done() || values.length !== columns.length + 1 || typeof values[0] !== "number") return null;
  return { rowid: values[0], row: Object.fromEntries(columns.map((c, i) => [c, values[i + 1]])) };
}

/** One logged statement's touched row, or the touched table alone for `meta`; null for another form. */
function touchedRow(sql: string): { table: string; rowid?: number; before?: Row | null } | null {
  if (metaStatement(sql)) return { table: "meta" };
  const deleted = deleteForm.exec(sql);
  if (deleted) return { table: deleted[1], rowid: Number(deleted[2]), before: null };
  const updated = updateForm.exec(sql);
  if (updated) {
    const before = assignments(updated[2]);
    return before ? { table: updated[1], rowid: Number(updated[3]), before } : null;
  }
  const inserted = insertForm.exec(sql);
  if (inserted) {
    const found = insertedRow(inserted[2].split(","), inserted[3]);
    return found ? { table: inserted[1], rowid: found.rowid, before: found.row } : null;
  }
  return null;
}

/**
 * The change that logged these statements, in logging order; null statements (undo markers) are
 * passed over. A row's first statement holds its values before the change.
 */
export function changeSetOf(statements: readonly (string | null)[]): ChangeSet {
  const change = new Map<string, RowsBefore>();
  for (const sql of statements) {
    if (sql === null) continue;
    const touched = touchedRow(sql);
    if (!touched) return "all";
    let rows = change.get(touched.table);
    if (!rows) change.set(touched.table, (rows = new Map()));
    if (touched.rowid !== undefined && !rows.has(touched.rowid)) rows.set(touched.rowid, touched.before ?? null);
  }
  return change;
}

/** Two changes one after the other as one: each row keeps its values from before the first. */
export function mergeChanges(first: ChangeSet, second: ChangeSet): ChangeSet {
  if (first === "all" || second === "all") return "all";
  const merged = new Map([...first].map(([table, rows]) => [table, new Map(rows)]));
  for (const [table, rows] of second) {
    const into = merged.get(table);
    if (!into) merged.set(table, new Map(rows));
    else for (const [rowid, before] of rows) if (!into.has(rowid)) into.set(rowid, before);
  }
  return merged;
}

/** True when the change may have touched any of the tables. */
export function touchesAny(change: ChangeSet, tables: readonly string[]): boolean {
  return change === "all" || tables.some((table) => change.has(table));
}

const keptChanges = 100;

/**
 * The changes made since the page opened the file, numbered: the frame's data version. A view
 * that loaded at some version asks what changed since and reloads only that, or everything when
 * the answer is "all" (a change not described, or one too old to be kept).
 */
export class ChangeLog {
  version = 0;
  private readonly changes: { version: number; change: ChangeSet }[] = [];

  /** Records a change; answers the new version. */
  record(change: ChangeSet): number {
    this.version += 1;
    this.changes.push({ version: this.version, change });
    if (this.changes.length > keptChanges) this.changes.shift();
    return this.version;
  }

  /**
   * The version of the newest change that may have touched any of the tables: what a reader of
   * those tables reloads on. (Before the kept changes: the version just before them.)
   */
  lastTouch(tables: readonly string[]): number {
    for (let i = this.changes.length - 1; i >= 0; i--) {
      if (touchesAny(this.changes[i].change, tables)) return this.changes[i].version;
    }
    return (this.changes[0]?.version ?? 1) - 1;
  }

  /** Everything changed after the given version. */
  since(version: number): ChangeSet {
    if (version >= this.version) return new Map();
    const oldest = this.changes[0]?.version ?? this.version + 1;
    if (version + 1 < oldest) return "all";
    let merged: ChangeSet = new Map();
    for (const entry of this.changes) if (entry.version > version) merged = mergeChanges(merged, entry.change);
    return merged;
  }
}
