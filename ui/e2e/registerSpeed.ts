// How the register answers on an account of 100,000 transactions in a plain browser: opening it,
// the first key of a search (and the full search, from its last key), and saving an edit. The
// account is seeded as the native benchmark seeds its file (payees Payee0 to Payee19 in turn, no
// memos), so the interface benchmark's words find as many rows on both roads. Times come from the
// page's own clock, each up to the frame that shows the result, and are reported under the interface
// benchmark's keys (screen_open_ms.register, filter_complete_ms, filter_first_key_ms, edit_save_ms),
// so that the two roads compare side by side. Run by hand; it asserts nothing.
// Usage: tsx e2e/registerSpeed.ts <built page directory> [transactions] [rounds]

import { readdir, stat } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { percentileSummary } from "../src/frame/bench/percentileSummary";
import { seededWords } from "../src/frame/bench/searchWords";
import { launchChromium, servePage } from "./pageServer";

const dist = process.argv[2];
if (!dist) throw new Error("usage: registerSpeed.ts <built page directory> [transactions] [rounds]");
const count = Number(process.argv[3] ?? 100_000);
const rounds = Number(process.argv[4] ?? 5);

/** The browser SQLite module's script: the largest of its chunks (the other one names the wasm file). */
async function sqliteChunk(): Promise<string> {
  const assets = join(dist, "assets");
  const chunks = (await readdir(assets)).filter((f) => /^sql-wasm-browser-.*\.js$/.test(f));
  const sizes = await Promise.all(chunks.map(async (f) => ({ f, size: (await stat(join(assets, f))).size })));
  return `/assets/${sizes.sort((a, b) => b.size - a.size)[0].f}`;
}

// The module caches its one instance, so importing it again reaches the page's own Database class;
// the next statement the page prepares hands over its database.
async function seed(page: Page, chunk: string, accountName: string): Promise<void> {
  await page.evaluate(async (url) => {
    const loader = (await import(url)).default as () => Promise<{ Database: { prototype: { prepare: (...a: unknown[]) => unknown } } }>;
    const proto = (await loader()).Database.prototype;
    const prepare = proto.prepare;
    proto.prepare = function (this: unknown, ...args: unknown[]) {
      (window as unknown as { seedDb: unknown }).seedDb = this;
      proto.prepare = prepare;
      return prepare.apply(this, args);
    };
  }, chunk);
  await page.locator(".sidebar .views button", { hasText: "Categories" }).click();
  await page.waitForFunction(() => "seedDb" in window);
  await page.evaluate(
    ({ n, name }) => {
      const db = (window as unknown as { seedDb: { exec: (sql: string) => void } }).seedDb;
      const payees = Array.from({ length: 20 }, (_, i) => `Payee${i}`);
      db.exec(
        [
          "UPDATE undo_state SET active = 0;",
          "BEGIN;",
          `INSERT INTO payees (name) VALUES ${payees.map((p) => `('${p}')`).join(",")};`,
          `INSERT INTO categories (name) VALUES ${Array.from({ length: 20 }, (_, i) => `('Category ${i}')`).join(",")};`,
          `CREATE TEMP TABLE seed_ids AS SELECT (SELECT id FROM accounts WHERE name = '${name}') AS account,`,
          "(SELECT MIN(id) FROM payees) AS payee, (SELECT MIN(id) FROM categories) AS cat;",
          `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`,
          "INSERT INTO transactions (account_id, date, payee_id, memo, amount, status)",
          "SELECT s.account, date('2000-01-01', '+' || (i * 9 / 100) || ' days'), s.payee + (i % 20),",
          "NULL, -((i * 7919) % 20000) - 100, CASE WHEN i < 0.9 * " + n + " THEN 'c' ELSE '' END",
          "FROM n, seed_ids s;",
          "INSERT INTO splits (txn_id, category_id, amount) SELECT t.id, s.cat + (t.id % 20), t.amount FROM transactions t, seed_ids s WHERE t.account_id = s.account;",
          "DROP TABLE seed_ids;",
          "COMMIT;",
          "UPDATE undo_state SET active = 1;",
        ].join("\n"),
      );
    },
    { n: count, name: accountName },
  );
}

// In the page: the time from `start` to the frame after `done` first holds, as the interface benchmark counts it.
const pageHelpers = `
window.speed = {
  frame: () => new Promise((r) => requestAnimationFrame(r)),
  async until(done, start, what = "") {
    while (!done()) {
      if (performance.now() - start > 60000) throw new Error("timed out: " + what + " " + (document.querySelector(".toast")?.textContent ?? ""));
      await this.frame();
    }
    await this.frame();
    return performance.now() - start;
  },
  type(input, text) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  },
  rows: () => [...document.querySelectorAll(".register .rows > .grid.row")],
};`;

interface Sample {
  open: number;
  firstKey: number;
  fullSearch: number;
  save: number;
  drawn: number;
}

function measureRound(page: Page, round: number, word: string): Promise<Sample> {
  return page.evaluate(async ({ round, word }) => {
    const s = (window as unknown as { speed: any }).speed;
    const buttons = [...document.querySelectorAll<HTMLButtonElement>(".sidebar nav button")];
    buttons.find((b) => b.textContent?.startsWith("Settings"))!.click();
    await s.until(() => !document.querySelector(".register"), performance.now());

    let start = performance.now();
    buttons.find((b) => b.textContent?.startsWith("Big"))!.click();
    const open = await s.until(() => s.rows().length > 0, start, "open");
    const drawn = s.rows().length;

    const search = document.querySelector<HTMLInputElement>(".register .search")!;
    start = performance.now();
    s.type(search, word[0]);
    const firstKey = await s.until(() => s.rows().every((r: Element) => r.textContent!.toLowerCase().includes(word[0])), start, "first key");
    for (let p = 2; p < word.length; p++) s.type(search, word.slice(0, p));
    start = performance.now();
    s.type(search, word);
    const fullSearch = await s.until(() => document.querySelector(".rows")!.getAttribute("data-full") === "1", start, "full search");
    s.type(search, "");
    await s.until(() => document.querySelector(".rows")!.getAttribute("data-full") === "0" && s.rows().length > 0, performance.now(), "clear");

    const list = document.querySelector(".register .rows")!;
    list.scrollTop = list.scrollHeight;
    await s.until(() => true, performance.now());
    const rows = s.rows();
    const row = rows[Math.max(0, rows.length - 15)] as HTMLElement;
    row.click();
    await s.frame();
    (s.rows().find((r: Element) => r.classList.contains("sel")) as HTMLElement).click();
    await s.until(() => document.querySelector('.rows .editing input[aria-label="Payment"]'), performance.now(), "edit open");
    const amount = `9${String(round % 100).padStart(2, "0")}.37`;
    const payment = document.querySelector<HTMLInputElement>('.rows .editing input[aria-label="Payment"]')!;
    s.type(payment, amount);
    start = performance.now();
    payment.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    const save = await s.until(() => !document.querySelector(".rows .editing") && s.rows().some((r: Element) => r.textContent!.includes(amount)), start, "save");
    return { open, firstKey, fullSearch, save, drawn };
  }, { round, word });
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(`${url}?empty`);
  await page.getByRole("button", { name: /Start fresh/ }).click();
  const dialog = page.getByRole("dialog", { name: "Add account" });
  await dialog.getByLabel("Name").fill("Big");
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await page.locator(".register").waitFor();
  const seeding = Date.now();
  await seed(page, await sqliteChunk(), "Big");
  console.log(`seeded ${count} transactions in ${Date.now() - seeding} ms`);
  // A change through the frame reloads its lists, the new balance among them.
  await page.getByRole("button", { name: "+ Add account" }).click();
  await dialog.getByLabel("Name").fill("Other");
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  await page.addScriptTag({ content: pageHelpers });

  const samples: Sample[] = [];
  for (let round = 0; round < rounds; round++) samples.push(await measureRound(page, round, seededWords[round % seededWords.length].toLowerCase()));
  const summary = (key: keyof Sample) => percentileSummary(samples.map((s) => s[key]));
  console.log(`rows drawn: ${samples.map((s) => s.drawn).join(", ")}`);
  console.log(
    JSON.stringify({
      ui_bench: {
        screen_open_ms: { register: summary("open") },
        filter_complete_ms: summary("fullSearch"),
        filter_first_key_ms: summary("firstKey"),
        edit_save_ms: summary("save"),
      },
    }),
  );
} finally {
  await browser.close();
  server.close();
}
