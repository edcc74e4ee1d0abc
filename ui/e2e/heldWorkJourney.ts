// Typed work not yet entered when the data file is about to change, in Debian's chromium on the
// built page with the page's commands answered by the real host (the host_pipe tool) and its file
// dialogs answered by this test: an entry split in the register's split editor is asked about
// before File › New file…; Cancel keeps the file and the work, Enter enters it in the file it was
// typed in before the switch. A filled investment dialog is asked about when the window is to
// close (as the program's shell asks the page); Escape keeps it open, Enter saves it. With nothing
// typed, nothing is asked.
// Usage: tsx e2e/heldWorkJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { startHostPipe } from "../src/core/hostPipe";
import { answerCommands } from "./hostRoad";
import { launchChromium, servePage, watchProblems } from "./pageServer";
import { addAccountInDialog, patience } from "./pageSteps";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: heldWorkJourney.ts <built page directory> <host_pipe tool>");

const folder = mkdtempSync(join(tmpdir(), "bramloft-held-work-journey-"));
const books = join(folder, "books.sqlite3");
const other = join(folder, "Other.sorvik");
const host = startHostPipe(tool, books);
const sent: string[] = [];
const picks: (string | null)[] = [];

async function answerPage(cmd: string, args: object): Promise<unknown> {
  sent.push(cmd);
  if (cmd === "open_failure") return null;
  if (cmd === "pick_path") await host.answerNextPick(picks.shift() ?? null);
  return host.call(cmd, args);
}

const sqlite = (file: string, sql: string) => execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
const question = (page: Page) => page.getByRole("dialog", { name: "Enter the transaction you are typing?" });

async function fileCommand(page: Page, entry: string, path: string): Promise<void> {
  picks.push(path);
  await page.getByRole("button", { name: "File menu" }).click();
  await page.getByRole("menuitem", { name: entry, exact: true }).click();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  const problems = watchProblems(page);
  await answerCommands(page, answerPage);
  // The shell's side of the window's close: the page's answer is kept to be called as the shell does.
  await page.addInitScript(`
    const internals = window.__BRAMLOFT_INTERNALS__;
    window.__BRAMLOFT_INTERNALS__ = { ...internals, whenClosing: (answer) => ((window.closingAnswer = answer), () => undefined) };
  `);
  await page.goto(url);
  await page.getByRole("button", { name: /Start fresh/ }).click();
  await addAccountInDialog(page, "Everyday", { type: "checking" });

  // An entry split in two, not entered.
  const row = page.locator(".editing.new");
  await row.getByLabel("Payee").fill("Split Shop");
  await row.getByLabel("Payment").fill("30");
  await row.getByRole("button", { name: "⑂" }).click();
  await page.getByLabel("Split category").first().fill("Food");
  await page.getByLabel("Split amount").first().fill("-10");
  await page.getByLabel("Split category").nth(1).fill("Home");
  await page.getByLabel("Split amount").nth(1).fill("-20");

  // Cancel keeps the file and the typed entry.
  await fileCommand(page, "New file…", other);
  await question(page).waitFor({ timeout: patience });
  await question(page).getByRole("button", { name: "Cancel" }).click();
  await question(page).waitFor({ state: "detached" });
  assert.equal(sent.includes("db_switch"), false, "Cancel switches nothing");
  assert.equal(await row.getByLabel("Payee").inputValue(), "Split Shop");
  assert.equal(await page.getByLabel("Split amount").nth(1).inputValue(), "-20");

  // Enter enters it in this file, then the page goes on in the new one.
  await fileCommand(page, "New file…", other);
  await question(page).getByRole("button", { name: "Enter" }).click();
  await page.waitForEvent("load", { timeout: patience });
  assert.equal(
    sqlite(books, "SELECT p.name || ' ' || t.amount || ' ' || (SELECT COUNT(*) FROM splits s WHERE s.txn_id = t.id) FROM transactions t JOIN payees p ON p.id = t.payee_id"),
    "Split Shop -3000 2",
  );

  // In the new file: a filled investment dialog when the window is to close.
  await page.getByRole("button", { name: /Start fresh/ }).click({ timeout: patience });
  await addAccountInDialog(page, "Brokerage", { type: "investment" });
  await page.getByRole("button", { name: "+ Transaction" }).click();
  const dialog = page.getByRole("dialog", { name: "Investment transaction" });
  await dialog.getByLabel("Symbol").fill("vti");
  await dialog.getByLabel("Security name (new)").fill("Total Market");
  await dialog.getByLabel("Shares", { exact: true }).fill("10");
  await dialog.getByLabel("Price", { exact: true }).fill("12.5");
  const closing = (how: string) => page.evaluate((how) => (window as unknown as { closingAnswer(how: string): unknown }).closingAnswer(how), how);
  assert.equal(await closing("holds"), true);
  // The question keeps the keyboard over the dialog: Escape answers it (Cancel), not the dialog below.
  const kept = closing("ask");
  await question(page).waitFor({ timeout: patience });
  await page.keyboard.press("Escape");
  assert.equal(await kept, false, "Cancel keeps the window open");
  assert.equal(await dialog.getByLabel("Shares", { exact: true }).inputValue(), "10", "and the dialog as it was");
  const entered = closing("ask");
  await question(page).getByRole("button", { name: "Enter" }).click();
  assert.equal(await entered, true, "Enter lets the window close");
  await dialog.waitFor({ state: "detached" });
  assert.equal(sqlite(other, "SELECT COUNT(*) FROM inv_txns"), "1");
  assert.equal(await closing("holds"), false);

  // Nothing typed: nothing is asked.
  await fileCommand(page, "Open…", books);
  await page.waitForEvent("load", { timeout: patience });
  await page.locator(".sidebar .brand").waitFor({ timeout: patience });
  assert.equal(await question(page).count(), 0);

  assert.deepEqual(problems, []);
  console.log("typed work: asked before a switch (Cancel keeps it, Enter enters it) and before the window closes over a dialog; nothing asked with nothing typed");
} finally {
  await browser.close();
  server.close();
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
