// A Quicken for Mac store as its own catalogue describes it: the tables, each table's columns (read
// from its CREATE TABLE text) and Core Data's entity numbers. Stores of different versions hold
// different columns, so every query is built from this description: a missing optional column is
// selected as NULL, a missing required one skips the query, and rows of a table that counts
// deletions are read only while live.
//
// Names from the store are data, never SQL: only names made of [A-Za-z0-9_] (not starting with a
// digit) are ever written into a statement; `select` refuses anything else.
//
// A text the reader takes is kept to its first characters as every reader keeps a file's texts,
// and the cut is made in the query too: a store's note of megabytes would otherwise be carried
// whole to the page, or refused on the host's road as too large to answer.

import type { Row } from "../core/dbDriver";
import { errorMessage } from "../core/errorMessage";
import type { ImportWarnings } from "./importWarnings";
import { cutLongText, keptCharacters } from "./longText";

/** Runs one SELECT and answers its rows keyed by column name. */
export type QuickenQuery = (sql: string) => Promise<Row[]>;

/** A column as its table's CREATE TABLE text declares it. */
export interface DeclaredColumn {
  /** Upper-cased. */
  name: string;
  /** The first word of the declared type, upper-cased; empty when none is declared. */
  type: string;
}

const plainName = /^[A-Za-z_][A-Za-z0-9_]*$/;

export function isPlainName(name: string): boolean {
  return plainName.test(name);
}

const leadingName = /^(?:"([A-Za-z_][A-Za-z0-9_]*)"|`([A-Za-z_][A-Za-z0-9_]*)`|\[([A-Za-z_][A-Za-z0-9_]*)\]|([A-Za-z_][A-Za-z0-9_]*))/;
const constraintWords = new Set(["PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "CONSTRAINT"]);

/** The pieces of a list, cut at the commas that stand outside parentheses. */
function topLevelPieces(list: string): string[] {
  const pieces: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < list.length; i++) {
    const c = list[i];
    if (c === "(") depth++;
    else if (c === ")") depth--;
    else if (c === "," && depth === 0) {
      pieces.push(list.slice(start, i));
      start = i + 1;
    }
  }
  pieces.push(list.slice(start));
  return pieces;
}

/** The columns a CREATE TABLE text declares, in order; table constraints are not columns. */
export function declaredColumns(createSql: string): DeclaredColumn[] {
  const open = createSql.indexOf("(");
  const close = createSql.lastIndexOf(")");
  if (open < 0 || close < open) return [];
  const columns: DeclaredColumn[] = [];
  for (const piece of topLevelPieces(createSql.slice(open + 1, close))) {
    const text = piece.trim();
    const m = leadingName.exec(text);
    if (!m) continue;
    const name = (m[1] ?? m[2] ?? m[3] ?? m[4]).toUpperCase();
    if (constraintWords.has(name)) continue;
    const type = /^\s*([A-Za-z]+)/.exec(text.slice(m[0].length))?.[1].toUpperCase() ?? "";
    columns.push({ name, type });
  }
  return columns;
}

/** SQLite's word for a file whose pages are cut short or broken, as a truncated copy is. */
export const isDamagedStore = (failure: unknown): boolean => /malformed/i.test(errorMessage(failure));

/** The upper-cased names of the store's tables; none when the catalogue cannot be read (an encrypted store), a throw when it is damaged. */
export async function storeTableNames(query: QuickenQuery, prefix: string): Promise<Set<string>> {
  try {
    const rows = await query(`SELECT name FROM ${prefix}sqlite_master WHERE type = 'table'`);
    return new Set(rows.map((r) => String(r.name).toUpperCase()));
  } catch (failure) {
    if (isDamagedStore(failure)) throw failure;
    return new Set();
  }
}

/** One query of a table: every name in it must be a plain name. */
export interface TableQuery {
  table: string;
  alias: string;
  /** Selected as they are; when the table lacks one, the query is skipped. */
  columns: readonly string[];
  /** Selected as NULL when the table lacks them. */
  optional?: readonly string[];
  /**
   * Amounts and share counts among those columns whose infinite or binary values are selected as
   * texts ("Inf", "binary value"), unreadable as numbers on both roads: the host's answer would
   * carry them as null, as if the store left them out.
   */
  amounts?: readonly string[];
  /**
   * Texts among those columns, each with how a warning names it in its row: trimmed, and cut to
   * the characters kept with that warning. Any other value of theirs but a number is missing.
   */
  texts?: Readonly<Record<string, (row: Row) => string>>;
  /** Leave out rows whose ZDELETIONCOUNT is set. */
  live?: boolean;
  /** Further conditions, joined with AND. */
  where?: readonly string[];
  /**
   * Columns to sort by, each left out when the table lacks it; a list sorts by the first of its
   * columns that is not NULL (0 when none is), among those the table has.
   */
  orderBy?: readonly (string | readonly string[])[];
}

/** A table of the store: its name as the store writes it, and its columns. */
export interface StoreTable {
  name: string;
  columns: DeclaredColumn[];
}

/** The largest finite double: a REAL beyond it is infinite. */
const largestFinite = "1.7976931348623157e308";

/** An amount column as selected: an infinity or a blob as a text that names it, anything else as it is. */
const amountValue = (c: string) =>
  `CASE WHEN typeof(${c}) = 'blob' THEN 'binary value' WHEN typeof(${c}) = 'real' AND abs(${c}) > ${largestFinite} THEN CAST(${c} AS TEXT) ELSE ${c} END`;

/** The blanks JavaScript's trim takes from a text's ends (white space and line ends), as SQL characters. */
const blanks = `char(${[..."\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000\ufeff"].map((c) => c.codePointAt(0)).join(", ")})`;

/** A text column as selected: trimmed, and one character longer than is kept at most, so that a longer text shows it was cut. */
const textValue = (c: string) =>
  `CASE WHEN typeof(${c}) = 'text' THEN substr(trim(${c}, ${blanks}), 1, ${keptCharacters + 1}) WHEN typeof(${c}) = 'blob' THEN NULL ELSE ${c} END`;

function checkedName(name: string): string {
  if (!isPlainName(name)) throw new Error(`Refused to read the Quicken name ${JSON.stringify(name)}`);
  return name;
}

export class QuickenStore {
  private readonly entities = new Map<string, number>();

  /** `tables` by upper-cased name. */
  private constructor(
    private readonly query: QuickenQuery,
    private readonly prefix: string,
    private readonly tables: ReadonlyMap<string, StoreTable>,
    private readonly warnings: ImportWarnings,
  ) {}

  /** The store's description; `warnings` takes those of the texts it cuts. */
  static async load(query: QuickenQuery, prefix: string, warnings: ImportWarnings): Promise<QuickenStore> {
    const tables = new Map<string, StoreTable>();
    for (const r of await query(`SELECT name, sql FROM ${prefix}sqlite_master WHERE type = 'table'`)) {
      const name = String(r.name);
      tables.set(name.toUpperCase(), { name, columns: declaredColumns(String(r.sql ?? "")) });
    }
    const store = new QuickenStore(query, prefix, tables, warnings);
    const entities = await store.select({ table: "Z_PRIMARYKEY", alias: "k", columns: ["Z_ENT", "Z_NAME"], texts: { Z_NAME: () => "Entity name" } });
    for (const r of entities ?? []) {
      if (typeof r.Z_NAME === "string" && Number.isSafeInteger(r.Z_ENT)) store.entities.set(r.Z_NAME, r.Z_ENT as number);
    }
    return store;
  }

  /** The tables whose upper-cased names pass the test. */
  tablesWhere(test: (upperName: string) => boolean): StoreTable[] {
    return [...this.tables].filter(([upper]) => test(upper)).map(([, table]) => table);
  }

  has(table: string, column?: string): boolean {
    const found = this.tables.get(table.toUpperCase());
    return found !== undefined && (column === undefined || found.columns.some((c) => c.name === column.toUpperCase()));
  }

  /** Core Data's number of an entity, when the store names it. */
  entity(name: string): number | undefined {
    return this.entities.get(name);
  }

  /** The rows of the query, or null when the table or one of its required columns is missing. */
  async select(q: TableQuery): Promise<Row[] | null> {
    if (!this.has(q.table) || !q.columns.every((c) => this.has(q.table, c))) return null;
    const a = checkedName(q.alias);
    const column = (c: string) => `${a}.${checkedName(c)}`;
    const value = (c: string) => (q.amounts?.includes(c) ? amountValue(column(c)) : q.texts?.[c] ? textValue(column(c)) : column(c));
    // Named as asked, whatever letter case the table declares.
    const fields = [
      ...q.columns.map((c) => `${value(c)} AS ${c}`),
      ...(q.optional ?? []).map((c) => `${this.has(q.table, c) ? value(c) : "NULL"} AS ${checkedName(c)}`),
    ];
    const where = [...(q.live && this.has(q.table, "ZDELETIONCOUNT") ? [`COALESCE(${a}.ZDELETIONCOUNT, 0) = 0`] : []), ...(q.where ?? [])];
    const order = (q.orderBy ?? []).flatMap((key) => {
      if (typeof key === "string") return this.has(q.table, key) ? [column(key)] : [];
      const present = key.filter((c) => this.has(q.table, c));
      return present.length > 0 ? [`COALESCE(${[...present.map(column), "0"].join(", ")})`] : [];
    });
    const sql = [
      `SELECT ${fields.join(", ")} FROM ${this.prefix}${checkedName(q.table)} ${a}`,
      where.length > 0 ? ` WHERE ${where.join(" AND ")}` : "",
      order.length > 0 ? ` ORDER BY ${order.join(", ")}` : "",
    ].join("");
    const rows = await this.query(sql);
    for (const [c, named] of Object.entries(q.texts ?? {})) {
      for (const row of rows) {
        const text = row[c];
        // Only a text longer than is kept needs its name.
        if (typeof text === "string" && text.length > keptCharacters) row[c] = cutLongText(text, named(row), this.warnings);
      }
    }
    return rows;
  }
}
