// Benchmark of the page's import on the host road, run by hand (not a test):
//   npx tsx scripts/bench-import.ts <host_pipe> [entries] [rounds]
// prints, as medians of the rounds, the preview, the commit through import_rows and the preview of
// the same file again (large mode) of an OFX file of that many entries; then the same entries as QIF
// imported by the page's road and by the host's own QIF road, and their ratio; and the OFX tag
// scan of 1 MB texts made of angle brackets.
//   npx tsx scripts/bench-import.ts <host_pipe> qif-page|qif-host <qif file>
// imports the QIF file once into a fresh data file by one road and ends: for timing whole runs.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { commandDriver } from "../src/core/commandDriver";
import { type HostPipe, startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { installUndo } from "../src/core/undoLog";
import { commitImportPreview } from "../src/import/commitImport";
import { matchImportAccounts, previewImport } from "../src/import/importPreview";
import { decodeImportText } from "../src/import/importText";
import { ofxToParsedImport } from "../src/import/ofxReader";
import { parseOfxTree } from "../src/import/ofxTree";
import type { ParsedImport } from "../src/import/parsedImport";
import { qifToParsedImport } from "../src/import/qifReader";
import { benchOfx, benchQif } from "./importBenchFiles";

const [tool, mode = "100000", third] = process.argv.slice(2);
if (!tool) throw new Error("usage: bench-import.ts <host_pipe> [entries] [rounds] | <host_pipe> qif-page|qif-host <file>");

const load = () => `load ${loadavg().map((l) => l.toFixed(1)).join(" ")}`;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Runs `work` on a fresh data file of the host, with the page's undo installed. */
async function onFreshFile<T>(work: (db: Awaited<ReturnType<typeof openDb>>, pipe: HostPipe) => Promise<T>): Promise<T> {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-import-bench-"));
  const pipe = startHostPipe(tool, join(folder, "data.sqlite3"));
  try {
    const db = await openDb(commandDriver(pipe.call));
    await installUndo(db);
    return await work(db, pipe);
  } finally {
    await pipe.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

async function time<T>(work: () => Promise<T> | T): Promise<[T, number]> {
  const started = performance.now();
  const result = await work();
  return [result, performance.now() - started];
}

/** Reads, previews and commits through the page's road; answers the milliseconds of each step. */
async function pageRoad(db: Awaited<ReturnType<typeof openDb>>, read: () => ParsedImport) {
  const [parsed, parse] = await time(read);
  const [preview, previewMs] = await time(async () => previewImport(db, parsed, await matchImportAccounts(db, parsed)));
  const [, commit] = await time(() => db.tx((t) => commitImportPreview(t, preview), "Import"));
  return { parsed, parse, preview: previewMs, commit };
}

async function ofxFigures(entries: number, rounds: number): Promise<void> {
  const text = benchOfx(entries);
  const samples: Record<"parse" | "preview" | "commit" | "repreview", number>[] = [];
  for (let round = 0; round < rounds; round++) {
    samples.push(
      await onFreshFile(async (db) => {
        const { parsed, ...figures } = await pageRoad(db, () => ofxToParsedImport(text));
        const [again, repreview] = await time(async () => previewImport(db, parsed, await matchImportAccounts(db, parsed)));
        if (again.accounts[0].txns.some((t) => t.status !== "duplicate")) throw new Error("the second preview found new entries");
        return { ...figures, repreview };
      }),
    );
  }
  const m = (key: keyof (typeof samples)[number]) => median(samples.map((s) => s[key])).toFixed(0);
  console.log(
    `OFX, ${entries} entries, median of ${rounds} (${load()}): parse ${m("parse")} ms, preview ${m("preview")} ms, ` +
      `commit through import_rows ${m("commit")} ms, preview again (large mode) ${m("repreview")} ms`,
  );
}

async function qifFigures(entries: number, rounds: number): Promise<void> {
  const folder = mkdtempSync(join(tmpdir(), "bramloft-import-bench-"));
  const path = join(folder, "books.qif");
  writeFileSync(path, benchQif(entries));
  try {
    const page: number[] = [];
    const host: number[] = [];
    for (let round = 0; round < rounds; round++) {
      page.push(await onFreshFile(async (db) => (await time(() => pageRoad(db, () => qifToParsedImport(decodeImportText(readFileSync(path)).text))))[1]));
      host.push(await onFreshFile(async (_, pipe) => (await pipe.handOut(path), (await time(() => pipe.call("import_qif_file", { path })))[1])));
    }
    const ratios = page.map((p, i) => p / host[i]);
    console.log(
      `QIF, ${entries} entries, median of ${rounds} (${load()}): page road ${median(page).toFixed(0)} ms, ` +
        `host's QIF road ${median(host).toFixed(0)} ms, ratio page/host ${median(ratios).toFixed(2)}`,
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function bracketScans(): void {
  const megabyte = 1 << 20;
  const texts: [string, string][] = [
    ['"<" only', "<".repeat(megabyte)],
    ['"<A" without ">"', "<A".repeat(megabyte / 2)],
    ["nested opening tags, then stray closing ones", "<A>".repeat(megabyte / 6) + "</B>".repeat(megabyte / 8)],
  ];
  for (const [what, text] of texts) {
    const times = [0, 1, 2].map(() => {
      const started = performance.now();
      parseOfxTree(text);
      return performance.now() - started;
    });
    console.log(`OFX tag scan of 1 MB, ${what} (${load()}): ${median(times).toFixed(0)} ms`);
  }
}

if (mode === "qif-page") {
  await onFreshFile((db) => pageRoad(db, () => qifToParsedImport(decodeImportText(readFileSync(third)).text)));
} else if (mode === "qif-host") {
  await onFreshFile(async (_, pipe) => (await pipe.handOut(third), await pipe.call("import_qif_file", { path: third })));
} else {
  const entries = Number(mode);
  const rounds = Number(third ?? 3);
  bracketScans();
  await ofxFigures(entries, rounds);
  await qifFigures(entries, rounds);
}
