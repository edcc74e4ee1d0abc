// Db: the page's wrapper of one open database. Statements go straight to the driver; `tx` runs
// whole transactions one behind the other and, once undo is installed, opens each labelled one with
// an undo marker. At its commit a labelled transaction records what it changed (read from its undo
// log) in the change log of the queue, so the log always tells what the file holds: a reader that
// runs in the queue's turn sees exactly the changes recorded so far.
//
// A transaction's function receives a handle (a Db bound to that transaction): `tx` called on the
// handle joins the open transaction, while `tx` called on any other Db of the queue waits its turn.
// So an undo key pressed during a long import queues behind the import instead of running inside it.
// Code inside a transaction must therefore use the handle it was given, never the outer Db, for
// nested `tx` calls (the outer Db would wait for the very transaction it runs in).

import { ChangeLog, changeSetOf } from "./changeSet";
import type { DbDriver, Row, RunResult, SqlParam, Stmt } from "./dbDriver";
import { rolledBackFailure } from "./diskFull";
import { loggedAfter } from "./undoLog";
import { trimUndoLogSql } from "./undoTrim";

class TxQueue {
  tail: Promise<void> = Promise.resolve();
  undo = false;
  readonly changes = new ChangeLog();
}

interface TxScope {
  open: boolean;
}

export type TxFn<T> = (db: Db) => Promise<T> | T;

/** What a step through the history logged, in order (null: not known). */
export interface Logged {
  logged: string[] | null;
}

export class Db {
  constructor(
    readonly driver: DbDriver,
    private readonly queue = new TxQueue(),
    private readonly scope: TxScope | null = null,
  ) {}

  /** True once installUndo has run: labelled transactions then write undo markers. */
  get undo(): boolean {
    return this.queue.undo;
  }

  set undo(on: boolean) {
    this.queue.undo = on;
  }

  /** The changes recorded at the commits of labelled transactions and history steps. */
  get changes(): ChangeLog {
    return this.queue.changes;
  }

  /** True while this handle's own transaction is open. */
  get inTransaction(): boolean {
    return this.scope?.open === true;
  }

  query<T = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> {
    return this.driver.query(sql, params) as Promise<T[]>;
  }

  async get<T = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T | undefined> {
    return (await this.query<T>(sql, params))[0];
  }

  async insert(sql: string, params: readonly SqlParam[] = []): Promise<number> {
    return (await this.driver.run(sql, params)).lastId;
  }

  run(sql: string, params: readonly SqlParam[] = []): Promise<RunResult> {
    return this.driver.run(sql, params);
  }

  exec(sql: string): Promise<void> {
    return this.driver.exec(sql);
  }

  async batch(stmts: readonly Stmt[]): Promise<void> {
    if (stmts.length === 0) return;
    if (this.driver.batch) return this.driver.batch(stmts);
    for (const s of stmts) await this.driver.run(s.sql, s.params);
  }

  /**
   * Runs fn as one transaction, queued behind earlier ones; a null label makes no undo step. Called
   * on the handle of an open transaction, fn runs at once inside it, without a marker of its own.
   * A failed transaction is rolled back and does not stop the ones queued behind it.
   */
  async tx<T>(fn: TxFn<T>, label: string | null = "Change"): Promise<T> {
    if (this.inTransaction) return fn(this);
    return this.queued(fn, label, null);
  }

  /**
   * Runs a step through the history (fn) as an unlabelled transaction that records, at its
   * commit, the change fn answers it logged.
   */
  async historyTx<T extends Logged>(fn: TxFn<T>): Promise<T> {
    if (this.inTransaction) return fn(this);
    return this.queued(fn, null, (result) => result.logged);
  }

  private queued<T>(fn: TxFn<T>, label: string | null, loggedBy: ((result: T) => string[] | null) | null): Promise<T> {
    return this.betweenTransactions(() => this.transaction(fn, label, loggedBy));
  }

  /**
   * Runs fn in the queue's turn but outside any transaction: after every transaction queued before
   * it has ended, and before any queued after it begins. For what must never meet an open change,
   * such as the host switching to another data file.
   */
  betweenTransactions<T>(fn: () => Promise<T> | T): Promise<T> {
    const step = this.queue.tail.then(fn);
    this.queue.tail = step.then(
      () => undefined,
      () => undefined,
    );
    return step;
  }

  private async transaction<T>(fn: TxFn<T>, label: string | null, loggedBy: ((result: T) => string[] | null) | null): Promise<T> {
    const scope: TxScope = { open: true };
    const handle = new Db(this.driver, this.queue, scope);
    try {
      const marked = this.queue.undo && label !== null;
      // The marker travels right behind BEGIN, in the same round to the host, which runs them in order.
      const begun = this.driver.exec("BEGIN");
      const marking = marked ? this.driver.run("INSERT INTO undolog(sql, label) VALUES (NULL, ?)", [label]) : null;
      marking?.catch(() => undefined);
      await begun.catch(async (failure: unknown) => {
        // Without its transaction the marker was written on its own: take it back, or it would
        // stand as an empty undo step.
        const stray = await marking?.catch(() => null);
        if (stray) await this.driver.run("DELETE FROM undolog WHERE seq = ?", [stray.lastId]).catch(() => undefined);
        throw failure;
      });
      try {
        const marker = await marking;
        const result = await fn(handle);
        // The log is read on the way to the commit, in the same round to the host; a failed read
        // leaves what changed unknown, not the change undone.
        const read = marker ? loggedAfter(this.driver, marker.lastId).catch(() => null) : null;
        // The trim and the commit in one script: the commit does not run when the trim fails.
        const [rows] = await Promise.all([read, this.driver.exec(marked ? `${trimUndoLogSql}\nCOMMIT;` : "COMMIT")]);
        const logged = marked ? rows : loggedBy?.(result);
        if (logged !== undefined) this.queue.changes.record(logged ? changeSetOf(logged) : "all");
        return result;
      } catch (failure) {
        // SQLite has rolled some failures back itself (a full disk among them): the ROLLBACK then
        // fails too, and its text must not hide the first one.
        await this.driver.exec("ROLLBACK").catch(() => undefined);
        throw rolledBackFailure(failure);
      }
    } finally {
      scope.open = false;
    }
  }
}
