// Test support: the drivers the storage tests run on, and a dump of a file's content.
//
// Every driver factory opens a fresh, empty data file. "browser" is the browser-mode driver;
// "host rules" is the browser driver held to the host's rules for page SQL (no plain writes to
// `meta`, no schema change outside migrate, typed meta commands) and counting the commands it is
// sent, so that the storage code is tested on the road it takes in the desktop program. "host pipe"
// is the real host, when BRAMLOFT_HOST_PIPE names the host_pipe tool.

import initSqlJs, { type Database } from "sql.js";
import { browserDriver } from "./browserDriver";
import type { Db } from "../core/db";
import type { DbDriver, Stmt } from "../core/dbDriver";
import { hostPipeDriver } from "../core/hostPipeDriver";

export interface DriverFactory {
  name: string;
  open(): Promise<DbDriver>;
}

export interface CountingDriver extends DbDriver {
  /** Host command names in the order they were sent. */
  commands: string[];
}

const sqlJs = initSqlJs();

function guard(sql: string): void {
  const text = sql.replace(/^(?:\s+|--[^\n]*\n)*/, "");
  if (/^(?:CREATE|ALTER|DROP)\b/i.test(text) && !/^CREATE\s+TEMP/i.test(text)) {
    throw new Error("SQL rejected: schema changes only while migrating");
  }
  if (/^(?:INSERT|UPDATE|DELETE|REPLACE)\b/i.test(text) && /\b(?:INTO|FROM|UPDATE)\s+meta\b/i.test(text)) {
    throw new Error("SQL rejected: mutate meta via typed commands only");
  }
}

export function hostRulesDriver(database: Database): CountingDriver {
  const inner = browserDriver(database);
  const commands: string[] = [];
  const batch = inner.batch as (stmts: readonly Stmt[]) => Promise<void>;
  return {
    commands,
    async query(sql, params) {
      commands.push("db_query");
      guard(sql);
      return inner.query(sql, params);
    },
    async run(sql, params) {
      commands.push("db_run");
      guard(sql);
      return inner.run(sql, params);
    },
    async exec(sql) {
      commands.push("db_exec");
      for (const stmt of database.iterateStatements(sql)) {
        guard(stmt.getSQL());
        stmt.step();
      }
    },
    async batch(stmts) {
      commands.push("db_batch");
      stmts.forEach((s) => guard(s.sql));
      database.exec("SAVEPOINT host_batch");
      try {
        await batch(stmts);
        database.exec("RELEASE host_batch");
      } catch (failure) {
        database.exec("ROLLBACK TO host_batch; RELEASE host_batch");
        throw failure;
      }
    },
    async migrate(sql, version) {
      commands.push("db_migrate");
      database.exec("BEGIN IMMEDIATE");
      try {
        database.exec(sql);
        database.exec(`PRAGMA user_version = ${version}`);
        database.exec("COMMIT");
      } catch (failure) {
        database.exec("ROLLBACK");
        throw failure;
      }
    },
    async metaSet(key, value) {
      commands.push("meta_set");
      database.run("INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)", [key, value]);
    },
    async metaDel(key) {
      commands.push("meta_del");
      database.run("DELETE FROM meta WHERE key = ?1", [key]);
    },
  };
}

export interface RoundCountingDriver extends DbDriver {
  /** Rounds to the host so far: the commands sent before an answer came back share one. */
  rounds: number;
}

/**
 * The driver's commands run at once and in order, but each answer comes back a timer tick later,
 * as the host's answers come back in a later turn of the page: a command sent after waiting for an
 * answer opens a new round.
 */
export function roundCountingDriver(inner: DbDriver): RoundCountingDriver {
  let open = false;
  const send = <T>(call: () => Promise<T>): Promise<T> => {
    if (!open) {
      open = true;
      driver.rounds++;
      setTimeout(() => (open = false));
    }
    const answer = call();
    return new Promise((resolve, reject) => setTimeout(() => answer.then(resolve, reject)));
  };
  const driver: RoundCountingDriver = {
    ...inner,
    rounds: 0,
    query: (sql, params) => send(() => inner.query(sql, params)),
    run: (sql, params) => send(() => inner.run(sql, params)),
    exec: (sql) => send(() => inner.exec(sql)),
    batch: (stmts) => send(() => (inner.batch as NonNullable<DbDriver["batch"]>)(stmts)),
  };
  return driver;
}

export const driverFactories: DriverFactory[] = [
  { name: "browser", open: async () => browserDriver(new (await sqlJs).Database()) },
  { name: "host rules", open: async () => hostRulesDriver(new (await sqlJs).Database()) },
];
const hostPipe = process.env.BRAMLOFT_HOST_PIPE;
if (hostPipe) driverFactories.push({ name: "host pipe", open: async () => hostPipeDriver(hostPipe) });

/**
 * Every value of every row of every table of the main schema, by table, rows in a fixed order.
 * Hidden rowids are left out: `meta` keeps its rows by key, and its rowid changes with every write.
 */
export async function fileContent(db: Db): Promise<Record<string, string[]>> {
  const tables = await db.query<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
  );
  const content: Record<string, string[]> = {};
  for (const { name } of tables) {
    content[name] = (await db.query(`SELECT * FROM ${name}`)).map((row) => JSON.stringify(row)).sort();
  }
  return content;
}
