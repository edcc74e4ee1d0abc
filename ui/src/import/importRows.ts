// The rows of one import, queued by table with ids the page gives them and written in one piece:
// in the host one import_rows command per flush, in a browser batches of plain INSERTs. The model's
// bulk writers (payees and tags by name, pushTransaction, pushInvestmentTxn) push their usual
// statements into an ImportRowWriter, which files them by their leading words and parameter counts.
// importUndoSql is the one undo statement of a whole import batch; the host writes the same text.

import type { BulkWriter } from "../core/bulkWriter";
import type { Db } from "../core/db";
import type { SqlParam, Stmt } from "../core/dbDriver";
import { RowIds } from "../core/rowIds";

type Id = number;
type Value = SqlParam;

export interface ImportPayee {
  id: Id;
  name: string;
}
export type ImportTag = ImportPayee;
export interface ImportTxn {
  id: Id;
  account_id: Id;
  date: string;
  num: Value;
  payee_id: Value;
  memo: Value;
  amount: number;
  status: string;
  fitid: Value;
  inv_id: Value;
  import_fp: Value;
  import_batch: Value;
}
export interface ImportSplit {
  id: Id;
  txn_id: Id;
  category_id: Value;
  transfer_account_id: Value;
  link_split_id: Value;
  memo: Value;
  amount: number;
}
export interface ImportTxnTag {
  txn_id: Id;
  tag_id: Id;
}
export interface ImportInv {
  id: Id;
  account_id: Id;
  date: string;
  action: string;
  security_id: Id;
  qty: number;
  price: number;
  amount: number;
  fee: number;
  category_id: Value;
  memo: Value;
  fitid: Value;
  import_fp: Value;
  import_batch: Value;
}

export interface ImportPayload {
  payees: ImportPayee[];
  tags: ImportTag[];
  transactions: ImportTxn[];
  splits: ImportSplit[];
  txn_tags: ImportTxnTag[];
  inv_txns: ImportInv[];
}

type Table = keyof ImportPayload;

/** The browser's statement per table, its columns in the payload records' field order. */
const insertSql: Readonly<Record<Table, string>> = {
  payees: "INSERT INTO payees (id, name) VALUES (?,?)",
  tags: "INSERT INTO tags (id, name) VALUES (?,?)",
  transactions:
    "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, inv_id, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
  splits: "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount) VALUES (?,?,?,?,?,?,?)",
  txn_tags: "INSERT INTO txn_tags (txn_id, tag_id) VALUES (?,?)",
  inv_txns:
    "INSERT INTO inv_txns (id, account_id, date, action, security_id, qty, price, amount, fee, category_id, memo, fitid, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
};

const tables: readonly Table[] = ["payees", "tags", "transactions", "splits", "txn_tags", "inv_txns"];

/** Statements per db.batch in a browser. */
const browserSlice = 4000;

/**
 * Tells the host, first thing in the import's transaction, that the transaction writes an import
 * (an import_rows of no rows): a logout then waits for it, and should the program end before it is
 * made, the next start says so. The host knows it from the backup made on the press already, but an
 * import may go on without one. Nothing in a browser.
 */
export async function importBegins(db: Db): Promise<void> {
  await db.driver.importRows?.(Object.fromEntries(tables.map((table) => [table, []])));
}

export class ImportRowBuffer implements ImportPayload {
  private readonly ids: RowIds;
  payees: ImportPayee[] = [];
  tags: ImportTag[] = [];
  transactions: ImportTxn[] = [];
  splits: ImportSplit[] = [];
  txn_tags: ImportTxnTag[] = [];
  inv_txns: ImportInv[] = [];
  extras: Stmt[] = [];
  /** The writes handed over since the last flush, in order. */
  private sent: Promise<unknown>[] = [];

  constructor(
    readonly db: Db,
    readonly batchId: string,
  ) {
    this.ids = new RowIds(db);
  }

  /** The next explicit id of the table: its largest rowid read once, then counted up in memory. */
  id(table: string): Promise<number> {
    return this.ids.id(table);
  }

  size(): number {
    return this.rowCount() + this.extras.length;
  }

  pushExtra(sql: string, params: readonly SqlParam[]): void {
    this.extras.push({ sql, params });
  }

  payload(): ImportPayload {
    const { payees, tags, transactions, splits, txn_tags, inv_txns } = this;
    return { payees, tags, transactions, splits, txn_tags, inv_txns };
  }

  /** Writes everything queued; resolves once it and every earlier send are written, rejects with the first failure. */
  async flush(): Promise<void> {
    this.send();
    const sent = this.sent;
    this.sent = [];
    for (const write of sent) await write;
  }

  /**
   * Hands everything queued to the database now, in order (rows first, so that the extras such as
   * lot picks find the entries they name), and empties the lists without waiting: the caller queues
   * the next rows while the host writes these. Every later statement reaches the database after
   * them. A failure shows at the next flush, inside the caller's transaction, which rolls back.
   */
  send(): void {
    const rows = Object.fromEntries(tables.map((table) => [table, (this[table] as object[]).map((row) => Object.values(row) as SqlParam[])])) as Record<
      Table,
      SqlParam[][]
    >;
    const count = this.rowCount();
    const extras = this.extras;
    for (const table of tables) this[table] = [];
    this.extras = [];
    const writes: Promise<unknown>[] = [];
    if (count > 0) {
      // The host reads a row given as the array of its fields in half the time of a keyed object.
      if (this.db.driver.importRows) writes.push(this.db.driver.importRows(rows));
      else {
        const stmts = tables.flatMap((table) => rows[table].map((params) => ({ sql: insertSql[table], params })));
        for (let at = 0; at < stmts.length; at += browserSlice) writes.push(this.db.batch(stmts.slice(at, at + browserSlice)));
      }
    }
    if (extras.length > 0) writes.push(this.db.batch(extras));
    for (const write of writes) {
      // Seen at the next flush; until then the failure is no unhandled one.
      write.catch(() => undefined);
      this.sent.push(write);
    }
  }

  private rowCount(): number {
    return tables.reduce((n, table) => n + this[table].length, 0);
  }
}

type Filed = (buffer: ImportRowBuffer, p: readonly SqlParam[]) => boolean;

const num = (v: SqlParam | undefined) => v as number;
const str = (v: SqlParam | undefined) => v as string;
const value = (v: SqlParam | undefined): Value => (v === undefined ? null : v);

/** Files one recognised statement as a row; false when the statement is none of them. */
function filing(normalised: string): Filed {
  const starts = (words: string) => normalised.startsWith(words);
  if (starts("INSERT INTO payees")) return (b, p) => (b.payees.push({ id: num(p[0]), name: str(p[1]) }), true);
  if (starts("INSERT INTO tags")) return (b, p) => (b.tags.push({ id: num(p[0]), name: str(p[1]) }), true);
  if (starts("INSERT INTO transactions")) {
    return (b, p) => {
      const full = p.length >= 12;
      b.transactions.push({
        id: num(p[0]),
        account_id: num(p[1]),
        date: str(p[2]),
        num: full ? value(p[3]) : null,
        payee_id: value(p[full ? 4 : 3]),
        memo: value(p[full ? 5 : 4]),
        amount: num(p[full ? 6 : 5]),
        status: str(p[full ? 7 : 6]),
        fitid: full ? value(p[8]) : null,
        inv_id: full ? value(p[9]) : null,
        import_fp: full ? value(p[10]) : null,
        import_batch: value(p[full ? 11 : 7]) ?? b.batchId,
      });
      return true;
    };
  }
  if (starts("INSERT INTO splits")) {
    return (b, p) => {
      const full = p.length >= 7;
      const at = (i: number) => value(p[full ? i : i - 1]);
      b.splits.push({
        id: num(p[0]),
        txn_id: num(p[1]),
        category_id: full ? value(p[2]) : null,
        transfer_account_id: at(3),
        link_split_id: at(4),
        memo: at(5),
        amount: num(at(6)),
      });
      return true;
    };
  }
  if (starts("INSERT INTO txn_tags")) return (b, p) => (b.txn_tags.push({ txn_id: num(p[0]), tag_id: num(p[1]) }), true);
  if (starts("INSERT INTO inv_txns")) {
    return (b, p) => {
      b.inv_txns.push({
        id: num(p[0]),
        account_id: num(p[1]),
        date: str(p[2]),
        action: str(p[3]),
        security_id: num(p[4]),
        qty: num(p[5]),
        price: num(p[6]),
        amount: num(p[7]),
        fee: num(p[8]),
        category_id: value(p[9]),
        memo: value(p[10]),
        fitid: value(p[11]),
        import_fp: value(p[12]),
        import_batch: value(p[13]) ?? b.batchId,
      });
      return true;
    };
  }
  return () => false;
}

// The writers push a handful of fixed texts many thousands of times: each is read once.
const filings = new Map<string, Filed>();

/** A BulkWriter whose statements become rows of an ImportRowBuffer (anything else its extras). */
export class ImportRowWriter implements BulkWriter {
  constructor(readonly buffer: ImportRowBuffer) {}

  get db(): Db {
    return this.buffer.db;
  }

  id(table: string): Promise<number> {
    return this.buffer.id(table);
  }

  push(sql: string, params: readonly SqlParam[]): void {
    let filed = filings.get(sql);
    if (!filed) {
      filed = filing(sql.replace(/\s+/g, " ").trim());
      filings.set(sql, filed);
    }
    if (!filed(this.buffer, params)) this.buffer.pushExtra(sql, params);
  }

  size(): number {
    return this.buffer.size();
  }

  flush(): Promise<void> {
    return this.buffer.flush();
  }
}

/** The statement that removes one import batch again: its entries above maxBefore, their splits, tags and lot picks. */
export function importUndoSql(batchId: string, maxBefore = 0): string {
  const b = batchId.replace(/'/g, "''");
  const c = `id > ${Math.max(0, Math.floor(maxBefore))} AND import_batch='${b}'`;
  return [
    "DELETE FROM balance_snapshots",
    `DELETE FROM txn_tags WHERE txn_id IN (SELECT id FROM transactions WHERE ${c})`,
    `DELETE FROM splits WHERE txn_id IN (SELECT id FROM transactions WHERE ${c})`,
    `DELETE FROM transactions WHERE ${c}`,
    `DELETE FROM lot_picks WHERE sell_id IN (SELECT id FROM inv_txns WHERE import_batch='${b}') OR lot_id IN (SELECT id FROM inv_txns WHERE import_batch='${b}')`,
    `DELETE FROM inv_txns WHERE import_batch='${b}'`,
    "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = accounts.id), 0)",
  ].join(";");
}
