// Page start-up: in the desktop program on the data file the host opened, in a plain browser on an
// in-memory database filled with the demonstration data (left empty when the address says
// "?empty"). Either way the schema is brought up to date and undo is installed. The start does not
// wait for the day's backup, but a backup that fails is told to the user once the frame is drawn,
// as after "Save a copy as…" they are told that the page now runs on the copy. In the desktop
// program the page benchmark and the interface soak get their turn before the frame is drawn; each
// asks the host first and does nothing unless asked.

import type { Db } from "../core/db";
import { errorMessage } from "../core/errorMessage";
import { openDb } from "../core/openDb";
import { installUndo } from "../core/undoLog";
import { enablePerfMarks, flushPerfMarks, perfMark } from "../platform/perfMarks";
import { callNative, isNative } from "../platform/bridge";
import { takeCopyNotice } from "./copyNotice";
import { demoToday } from "./demo/demoToday";
import { loadDemoData } from "./demo/loadDemoData";
import { loadBrowserSqlite } from "../platform/loadBrowserSqlite";

export interface BootResult {
  db: Db;
  path: string;
  /** What the user is told as the frame is drawn: that the page runs on a copy just made. */
  notice?: string;
  /** What the user is told once the day's backup has ended: why it could not be made. */
  backupNotice?: Promise<string | undefined>;
}

/** A start-up failure; `dbPathHint` names the file when the host's open of it failed. */
export type BootFailure = Error & { dbPathHint?: string };

const browserPath = "In-memory demo (browser mode)";

/** A load waited for later: a failure that ends the start-up before that wait is no unhandled rejection. */
function loadingAhead<T>(load: Promise<T>): Promise<T> {
  load.catch(() => undefined);
  return load;
}

async function bootNative(): Promise<BootResult> {
  enablePerfMarks(true);
  const failed = await callNative<[string, string] | null>("open_failure");
  if (failed) throw Object.assign(new Error(failed[1]), { dbPathHint: failed[0] }) as BootFailure;
  perfMark("boot_start");
  // The benchmark chunks load while the file is opened; each is waited for at its turn.
  const benchChunk = loadingAhead(import("./bench/pageBench"));
  const soakChunk = loadingAhead(import("./bench/uiSoak"));
  const { nativeDriver, dbPath } = await import("../platform/nativeDriver");
  const db = await openDb(nativeDriver);
  perfMark("db_open");
  const backupNotice = callNative("ensure_daily_backup").then(
    () => undefined,
    (failure) => `Couldn't make today's backup of this file (${errorMessage(failure)}). Your books open as usual.`,
  );
  const { runBenchIfRequested } = await benchChunk;
  await installUndo(db);
  perfMark("undo_ready");
  await runBenchIfRequested(db);
  perfMark("interactive");
  await flushPerfMarks("boot");
  const { runUiSoakIfRequested } = await soakChunk;
  await runUiSoakIfRequested(db);
  const path = await dbPath();
  const notice = takeCopyNotice(path);
  // A backup failure that replaces the copy's notice says it again.
  return { db, path, notice, backupNotice: backupNotice.then((failure) => failure && [notice, failure].filter(Boolean).join(" ")) };
}

async function bootBrowser(): Promise<BootResult> {
  const [sqlite, { browserDriver }] = await Promise.all([loadBrowserSqlite(), import("../platform/browserDriver")]);
  const db = await openDb(browserDriver(new sqlite.Database()));
  const address = new URLSearchParams(location.search);
  if (!address.has("empty")) await loadDemoData(db, demoToday(address.get("today")));
  await installUndo(db);
  return { db, path: browserPath };
}

export function boot(): Promise<BootResult> {
  return isNative ? bootNative() : bootBrowser();
}
