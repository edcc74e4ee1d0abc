// The Quicken for Mac reader: a Core Data store (the "data" file inside a .quicken package) read
// into a parsed import of format "quicken-mac". The reading only issues SELECT statements through
// the query function it is given, so it runs on both roads:
//
// - in the desktop program the store is never opened in place: the host makes a private copy of it
//   (qm_snapshot), which is attached read-only to the page's own connection as qm, read with the
//   prefix "qm.", detached, and deleted again (discard_temp);
// - in a browser the chosen file's bytes are opened as an in-memory database and read as they are.
//
// An attached database cannot be detached inside the transaction that read it, so the desktop road
// runs between the page's transactions and refuses to run inside one.

import { browserDriver } from "../platform/browserDriver";
import { errorMessage } from "../core/errorMessage";
import { loadBrowserSqlite } from "../platform/loadBrowserSqlite";
import type { Db } from "../core/db";
import { ImportWarnings } from "./importWarnings";
import { newParsedImport, type ParsedImport } from "./parsedImport";
import { readEntries } from "./quickenMacEntries";
import { readAccounts, readHoldings, readLists, readPrices } from "./quickenMacLists";
import { isDamagedStore, type QuickenQuery, QuickenStore, storeTableNames } from "./quickenMacStore";

/** A file that is not a readable Quicken for Mac store; its message is shown to the user as it is. */
export class QuickenFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "QuickenFileError";
  }
}

export const quickenEncryptedMessage =
  "This Quicken file is encrypted. Quicken for Mac only decrypts it while it is open: open the file in Quicken, then import again.";
export const notQuickenMessage = "This does not look like a Quicken for Mac data file.";
export const damagedQuickenMessage = "This file is damaged or is not a Quicken for Mac data file.";
export const unreadableEntriesMessage = "The entries of this file could not be read; nothing was imported.";

/** Reads the store; a damaged one is refused in words, never in the engine's. */
export async function readQuickenMacTables(query: QuickenQuery, prefix = ""): Promise<ParsedImport> {
  try {
    return await readStore(query, prefix);
  } catch (failure) {
    throw isDamagedStore(failure) ? new QuickenFileError(damagedQuickenMessage) : failure;
  }
}

async function readStore(query: QuickenQuery, prefix: string): Promise<ParsedImport> {
  const out = newParsedImport("quicken-mac");
  const tables = await storeTableNames(query, prefix);
  if (!tables.has("ZTRANSACTION") || !tables.has("ZACCOUNT")) {
    throw new QuickenFileError(tables.size === 0 || tables.has("Z_METADATA") ? quickenEncryptedMessage : notQuickenMessage);
  }
  const warnings = new ImportWarnings(out.warnings);
  const store = await QuickenStore.load(query, prefix, warnings);
  const lists = await readLists(store, await readAccounts(store));
  out.accounts = [...lists.accounts.values()];
  out.categories = [...lists.categories.values()].filter((c) => !c.system).map(({ path, income }) => ({ path, income }));
  out.securities = [...lists.securities.values()];
  out.prices = await readPrices(store, lists.securities);
  if (!(await readEntries(store, lists, out, warnings))) throw new QuickenFileError(unreadableEntriesMessage);
  await readHoldings(store, lists);
  return out;
}

/** Reads the store at `path` (a file, or a .quicken folder) through the host. Never inside a transaction of `db`. */
export async function readQuickenMacFile(db: Db, path: string): Promise<ParsedImport> {
  const { driver } = db;
  if (!driver.qmSnapshot || !driver.discardTemp) throw new Error("Quicken for Mac files are read through the desktop program.");
  if (db.inTransaction) throw new Error("A Quicken for Mac file cannot be read inside a change: read it before the change begins.");
  const takeSnapshot = driver.qmSnapshot.bind(driver);
  const discardSnapshot = driver.discardTemp.bind(driver);
  return db.betweenTransactions(async () => {
    let snapshot: string;
    try {
      snapshot = await takeSnapshot(path);
    } catch (failure) {
      const message = errorMessage(failure);
      if (message.startsWith("encrypted")) throw new QuickenFileError(quickenEncryptedMessage);
      throw message.startsWith("damaged") ? new QuickenFileError(damagedQuickenMessage) : new Error(message);
    }
    try {
      await db.run("ATTACH DATABASE ? AS qm", [snapshot]);
      try {
        return await readQuickenMacTables((sql) => db.query(sql), "qm.");
      } finally {
        await db.run("DETACH DATABASE qm");
      }
    } finally {
      await discardSnapshot(snapshot);
    }
  });
}

/** Reads the bytes of a store's "data" file in the browser's own SQLite. */
export async function readQuickenMacBytes(bytes: Uint8Array): Promise<ParsedImport> {
  const sqlite = await loadBrowserSqlite();
  let database: InstanceType<typeof sqlite.Database>;
  try {
    database = new sqlite.Database(bytes);
  } catch {
    throw new QuickenFileError(notQuickenMessage);
  }
  try {
    const driver = browserDriver(database);
    return await readQuickenMacTables((sql) => driver.query(sql, []));
  } finally {
    database.close();
  }
}
