// The page's performance-mark recorder: named points in time collected in memory and sent to the
// host as one JSON line per flush. Off until the desktop start-up switches it on, so marks cost
// nothing in a plain browser.

import { callNative } from "./bridge";

export interface PerfMark {
  name: string;
  t: number;
  detail?: string;
}

let marksOn = false;
let pending: PerfMark[] = [];

export function enablePerfMarks(on: boolean): void {
  marksOn = on;
}

export function perfMark(name: string, detail?: string): void {
  if (!marksOn) return;
  pending.push(detail === undefined ? { name, t: performance.now() } : { name, t: performance.now(), detail });
}

/** Sends every pending mark under the label; never rejects. The marks are not kept after a failed send. */
export async function flushPerfMarks(label: string): Promise<void> {
  if (!marksOn || pending.length === 0) return;
  const line = JSON.stringify({ label, marks: pending, at: new Date().toISOString() });
  pending = [];
  try {
    await callNative("perf_log", { line });
  } catch {
    console.info("[perf]", line);
  }
}
