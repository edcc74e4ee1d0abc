// The page's side of the boundary with the host: the test for the desktop program, the sending of
// a named command, and one function per host service with its plain-browser behaviour.

import type { Db } from "../core/db";
import { bankSyncSecretKeys, commandSecret, fileSecretStore, keychainSecretStore, quoteSecretKeys, type SecretKeys, type SecretStore } from "./secretStore";
import type { HttpResponse, ServiceHttp } from "./serviceHttp";
import { describeUrl, withoutUrl } from "./describeUrl";
import { errorMessage } from "../core/errorMessage";
import { safeFileName } from "./safeFileName";

/** True inside the desktop program, whose shell defines its internals global on our pages. */
export const isNative = typeof window !== "undefined" && "__BRAMLOFT_INTERNALS__" in window;

/**
 * What the host answers a save made while the open data file's path no longer leads to it (the file
 * was moved, renamed or deleted while open): it writes nothing more into a file no one can find.
 */
export const dataFileGone =
  "This change was not saved: the data file was moved, renamed or deleted while it was open, so its path no longer leads to it. Save a copy of your books where you choose (File › Save a copy as…) and go on in the copy.";

const dataFileGoneListeners = new Set<() => void>();

/** Calls `listener` each time the host refuses a save because the data file is gone; until the returned function is called. */
export function onDataFileGone(listener: () => void): () => void {
  dataFileGoneListeners.add(listener);
  return () => dataFileGoneListeners.delete(listener);
}

/** How the window asks before it closes: does the page hold typed work; may it close (asking the person); a logout's entering without asking. */
export type WindowClosing = "holds" | "ask" | "enter";

interface ClosingInternals {
  whenClosing?(answer: (how: WindowClosing) => boolean | Promise<boolean>): () => void;
}

/** Gives the window's close to `answer` in the desktop program, until the returned function is called; nothing in a browser. */
export function whenWindowCloses(answer: (how: WindowClosing) => boolean | Promise<boolean>): () => void {
  const internals = isNative ? (window as unknown as { __BRAMLOFT_INTERNALS__: ClosingInternals }).__BRAMLOFT_INTERNALS__ : undefined;
  return internals?.whenClosing?.(answer) ?? (() => undefined);
}

/** Sends a command; rejects with the host's error text. The shell interface loads on first use. */
export async function callNative<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  const shell = await import("./shellInterface");
  try {
    return (await shell.invoke(cmd, args)) as T;
  } catch (failure) {
    // Whichever road the save took, the frame hears of it once, here.
    if (failure === dataFileGone) dataFileGoneListeners.forEach((listener) => listener());
    throw failure;
  }
}

/**
 * A path chosen in a native dialog, or null when cancelled (always null in a browser). `near`, a path
 * the host gave the page, opens the dialog in its folder. The host shows one dialog at a time and
 * refuses, in words, one asked for while another is open.
 */
export async function pickPath(
  mode: "open" | "save" | "folder",
  title: string,
  exts: readonly string[] = [],
  defaultName?: string,
  near?: string,
): Promise<string | null> {
  if (!isNative) return null;
  return callNative<string | null>("pick_path", { mode, title, exts, defaultName, near });
}

/** Switches the host to another data file; the caller reloads the page afterwards. */
export async function dbSwitch(mode: "new" | "open" | "saveas", path: string): Promise<void> {
  await callNative("db_switch", { mode, path });
}

/** Recently used data files, most recent first. */
export async function recentFiles(): Promise<string[]> {
  return isNative ? callNative<string[]>("recent_files") : [];
}

export interface BackupEntry {
  path: string;
  name: string;
  date: string;
  size: number;
  integrity: "ok" | "corrupt";
}

/** The backups kept beside a data file. */
export async function listBackups(dbPath: string): Promise<BackupEntry[]> {
  return isNative ? callNative<BackupEntry[]>("list_backups", { dbPath }) : [];
}

export async function restoreBackup(backupPath: string, newPath: string): Promise<void> {
  await callNative("restore_backup", { backupPath, newPath });
}

/** Asks a yes-or-no question; true for OK. In the host, confirm is the native dialog and answers asynchronously. */
export function ask(question: string): Promise<boolean> {
  return Promise.resolve(window.confirm(question));
}

/** True when the import may go ahead: the backup was made, or the user chose to go on without. */
export async function preImportBackup(): Promise<boolean> {
  if (!isNative) return true;
  try {
    await callNative("pre_import_backup");
    return true;
  } catch (failure) {
    return ask(`Couldn't make a backup before importing (${errorMessage(failure)}). Import anyway? You can still undo the import.`);
  }
}

const downloadRelease = 1000;

/**
 * Saves an export: a save dialog and a host write, or a download in a browser. False when
 * cancelled; a failed write rejects with the host's text, for the caller to show.
 */
export async function exportFile(fileName: string, text: string, ext = "csv"): Promise<boolean> {
  fileName = safeFileName(fileName);
  if (isNative) {
    const path = await pickPath("save", `Export ${ext.toUpperCase()}`, [ext], fileName);
    if (path === null) return false;
    await callNative("write_text_file", { path, contents: text });
    return true;
  }
  const url = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), downloadRelease);
  return true;
}

/**
 * HTTPS requests: through the host in the desktop program, fetch in a browser. An HTTP error status
 * is an answer; a failed exchange rejects with a text that names the address without its path or
 * query (the host's texts already do; any spelling of the address is replaced all the same).
 */
export const httpClient = {
  async request(method: string, url: string, headers: Record<string, string> = {}): Promise<HttpResponse> {
    try {
      if (isNative) return await callNative<HttpResponse>("https_request", { method, url, headers });
      const response = await fetch(url, { method, headers });
      return { status: response.status, body: await response.text() };
    } catch (failure) {
      const text = withoutUrl(errorMessage(failure), url);
      throw isNative ? text : `network error: ${describeUrl(url)}: ${text}`;
    }
  },
} satisfies ServiceHttp;

/**
 * The store of one secret of the open data file: in the host its keychain entry is the service
 * word, a colon and the file's path; in a browser the in-memory file keeps it.
 */
export async function openSecretStore(db: Db, service = "simplefin", keys: SecretKeys = bankSyncSecretKeys): Promise<SecretStore> {
  if (!isNative) return fileSecretStore(db, keys);
  const path = await callNative<string>("db_path");
  return keychainSecretStore(db, commandSecret(callNative, `${service}:${path}`), keys);
}

/** The store of the Alpha Vantage API key. */
export function quoteKeyStore(db: Db): Promise<SecretStore> {
  return openSecretStore(db, "alphavantage", quoteSecretKeys);
}
