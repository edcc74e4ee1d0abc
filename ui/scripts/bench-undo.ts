// Benchmark of undo and redo at the size of a whole file, run by hand (not a test):
//   npx tsx scripts/bench-undo.ts <path of host_pipe> <data file>
// Load: the data file given, say one the native benchmark seeded with SORVIK_BENCH_KEEP=1 (its
// every split filed under one category). Deletes the category that files the most splits, then
// undoes, redoes and undoes that again through the real host's SQL commands, and checks that the
// splits are filed as before. Prints each step's milliseconds, the processor time the host and this
// process (the page's side) spent on it, which a busy machine stretches less than the milliseconds,
// and the peak resident memory of the host (its peak reset before each step) and of this process.

import { readFileSync, writeFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { categorySplitCounts, deleteCategory } from "../src/core/categories";
import { commandDriver } from "../src/core/commandDriver";
import { startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { redoLast, undoLast } from "../src/core/undo";
import { installUndo } from "../src/core/undoLog";

const [tool, file] = process.argv.slice(2);
if (!tool || !file) throw new Error("usage: bench-undo.ts <host_pipe> <data file>");

const pipe = startHostPipe(tool, file);
const peakKb = () => Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pipe.pid}/status`, "utf8"))?.[1]);
// Writing 5 to clear_refs sets the peak back to the memory resident now.
const resetPeak = () => writeFileSync(`/proc/${pipe.pid}/clear_refs`, "5");
// User and system time, fields 14 and 15 of /proc/PID/stat, in ticks of 10 ms.
const hostCpuMs = () => {
  const fields = readFileSync(`/proc/${pipe.pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) * 10;
};
const pageCpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

try {
  const db = await openDb(commandDriver(pipe.call));
  await installUndo(db);
  const [category, splits] = [...(await categorySplitCounts(db))].sort((a, b) => b[1] - a[1])[0];
  const report: Record<string, unknown> = { splits };
  const step = async (name: string, run: () => Promise<unknown>) => {
    resetPeak();
    const [start, host, page] = [performance.now(), hostCpuMs(), pageCpuMs()];
    const answer = await run();
    report[name] = {
      ms: Math.round(performance.now() - start),
      host_cpu_ms: hostCpuMs() - host,
      page_cpu_ms: Math.round(pageCpuMs() - page),
      host_peak_rss_kb: peakKb(),
      answer: answer ?? null,
    };
  };
  await step("delete_category", () => deleteCategory(db, category));
  await step("undo", () => undoLast(db));
  await step("redo", () => redoLast(db));
  await step("undo_again", () => undoLast(db));
  report.restored = (await categorySplitCounts(db)).get(category) === splits;
  report.page_peak_rss_kb = process.resourceUsage().maxRSS;
  console.log(JSON.stringify(report));
} finally {
  await pipe.close();
}
