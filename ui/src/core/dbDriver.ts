// The interface through which the page reaches SQLite: the host's SQL commands in the desktop
// program, an in-memory SQLite in a plain browser.

/** A positional value; arrays and objects only through the host, which binds them as JSON text. */
export type SqlParam = string | number | boolean | null | readonly unknown[] | { readonly [key: string]: unknown };

export type SqlValue = string | number | null | Uint8Array;

export type Row = Record<string, SqlValue>;

export interface Stmt {
  sql: string;
  params: readonly SqlParam[];
}

export interface RunResult {
  changes: number;
  lastId: number;
}

export interface DbDriver {
  query(sql: string, params: readonly SqlParam[]): Promise<Row[]>;
  run(sql: string, params: readonly SqlParam[]): Promise<RunResult>;
  /** A script of any number of statements, without parameters. */
  exec(sql: string): Promise<void>;
  batch?(stmts: readonly Stmt[]): Promise<void>;
  /** The engine's name_key() is its own code (the host's), as cheap on every row as lower(); else each call leaves the engine. */
  nameKeyInEngine?: boolean;
  /** Runs a migration script and sets the file's version to `version` in one transaction. */
  migrate?(sql: string, version: number): Promise<void>;
  metaSet?(key: string, value: string): Promise<void>;
  metaDel?(key: string): Promise<void>;
  /** Writes an import's queued rows in one piece (the host's import_rows); answers the entries written. */
  importRows?(payload: unknown): Promise<number>;
  /** The host's private copy of a Quicken for Mac store, for attaching as qm (qm_snapshot); answers its path. */
  qmSnapshot?(path: string): Promise<string>;
  /** Deletes a copy qmSnapshot made (discard_temp). */
  discardTemp?(path: string): Promise<void>;
}
