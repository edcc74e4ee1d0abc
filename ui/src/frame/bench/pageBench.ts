// The page benchmark, run by the desktop start-up before the frame is drawn when the host names an
// input file: a QIF file the host did not load goes through the host's staged import (mode
// "staged") or its one-shot import, anything else through the page's importers. Each road is a
// chunk of its own, so that an ordinary start loads none of the import code.

import { callNative } from "../../platform/bridge";
import type { Db } from "../../core/db";

/** Does nothing unless the host names an input; otherwise runs it and sends the report that ends the program. */
export async function runBenchIfRequested(db: Db): Promise<void> {
  const input = await callNative<[string, string] | null>("bench_input");
  if (!input) return;
  const [path, text] = input;
  if (text === "" && /\.qif$/i.test(path)) {
    if ((await callNative("bench_mode")) === "staged") return (await import("./stagedBench")).runStagedBench(db, path);
    return (await import("./hostImportBench")).runHostImportBench(db, path);
  }
  return (await import("./pageImportBench")).runPageImportBench(db, path, text);
}
