// The crash log: display errors caught by the error boundaries, kept in local storage for support.
// The program only writes it; a storage failure loses the entry rather than disturbing the page.

import { errorMessage } from "../core/errorMessage";

export const crashLogKey = "sorvik.crashLog";
const crashLogLimit = 20;

export interface CrashLogEntry {
  at: string;
  message: string;
  stack?: string;
  componentStack?: string;
}

export function logCrash(error: unknown, info?: { componentStack?: string }): void {
  try {
    const entry: CrashLogEntry = {
      at: new Date().toISOString(),
      message: errorMessage(error),
      stack: error instanceof Error ? error.stack : undefined,
      componentStack: info?.componentStack || undefined,
    };
    const stored = localStorage.getItem(crashLogKey);
    const log: unknown = stored ? JSON.parse(stored) : [];
    if (!Array.isArray(log)) throw new Error("unreadable crash log");
    localStorage.setItem(crashLogKey, JSON.stringify([entry, ...log].slice(0, crashLogLimit)));
  } catch {
    // Storage full, unavailable or holding unreadable text: the entry is not recorded.
  }
}
