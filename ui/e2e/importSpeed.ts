// How the page's import handles a 100,000-entry OFX file in a plain browser (Debian's chromium,
// headless): reading, the preview, the commit, and the preview of the same file again. The import
// code is bundled on its own for this, without the page's frame around it. Run by hand; it asserts
// nothing.
// Usage: tsx e2e/importSpeed.ts [entries] [rounds]

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { benchOfx } from "../scripts/importBenchFiles";
import { launchChromium, servePage } from "./pageServer";

const count = Number(process.argv[2] ?? 100_000);
const rounds = Number(process.argv[3] ?? 3);

const dist = mkdtempSync(join(tmpdir(), "bramloft-import-speed-"));
await build({
  configFile: false,
  logLevel: "warn",
  root: new URL("..", import.meta.url).pathname,
  build: { outDir: dist, lib: { entry: "e2e/importSpeedPage.ts", formats: ["es"], fileName: "bench" }, assetsInlineLimit: 0 },
});
writeFileSync(join(dist, "index.html"), '<!doctype html><script type="module">window.bench = await import("/bench.js")</script>');

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(url);
  await page.waitForFunction(() => "bench" in window);
  const text = benchOfx(count);
  const samples: Record<string, number>[] = [];
  for (let round = 0; round < rounds; round++) {
    samples.push(await page.evaluate((t) => (window as unknown as { bench: { importRound(t: string): Promise<Record<string, number>> } }).bench.importRound(t), text));
    console.log(JSON.stringify(samples.at(-1)));
  }
  const median = (key: string) => samples.map((s) => s[key]).sort((a, b) => a - b)[Math.floor(samples.length / 2)].toFixed(0);
  console.log(
    `median of ${rounds}, ${count} entries (${(text.length / 1e6).toFixed(1)} MB): parse ${median("parse")} ms, preview ${median("preview")} ms, ` +
      `commit ${median("commit")} ms, preview again (large mode) ${median("repreview")} ms`,
  );
} finally {
  await browser.close();
  server.close();
  rmSync(dist, { recursive: true, force: true });
}
