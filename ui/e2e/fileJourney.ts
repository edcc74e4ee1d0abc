// The data-file commands of the File menu and the recovery screen, in Debian's chromium on the built
// page, with the page's commands answered by the real host (the host_pipe tool) and its file
// dialogs answered by this test through the host: undo and redo labels, save a copy and the notice
// that the page now works in it, cancel, a refused name, recent files opened and refused, another
// program's database refused and left as it was, then a file whose migration fails, restored from its
// backups into the frame; a file another window holds open, left for another file; another program's
// database at start-up, left for a new file; and the menu of a plain browser.
// Usage: tsx e2e/fileJourney.ts <built page directory> <host_pipe tool>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { type HostPipe, startHostPipe } from "../src/core/hostPipe";
import { answerCommands } from "./hostRoad";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { eventually, toast } from "./pageSteps";

const [dist, tool] = process.argv.slice(2);
if (!dist || !tool) throw new Error("usage: fileJourney.ts <built page directory> <host_pipe tool>");

const folder = mkdtempSync(join(tmpdir(), "bramloft-file-journey-"));
const books = join(folder, "books.sqlite3");
const host = startHostPipe(tool, books);
// Another window's hold on a data file: a second host on it.
let holder: HostPipe | undefined;
const busy = "This file is already open in another Bramloft window. Close the other window, or open a different file.";
// Another program's database: a photo catalogue beside the books.
const photos = join(folder, "photos");
const catalogue = join(photos, "other.db");
const foreign = "other.db is an SQLite database of another program; nothing was changed. Open a Bramloft data file, or start a new one.";

// Every command the page sends, and the answers waiting for its file dialogs.
const sent: string[] = [];
const picks: { answer: string | null; asked?: unknown }[] = [];
let pickIndex = 0;
// The host's record of a data file it failed to open at start-up, which this test stands in for;
// like the host's, a successful switch empties it.
let startFailure: [string, string] | null = null;

async function answerPage(cmd: string, args: object): Promise<unknown> {
  sent.push(cmd);
  if (cmd === "open_failure") return startFailure;
  if (cmd === "db_switch") {
    const switched = await host.call(cmd, args);
    startFailure = null;
    return switched;
  }
  if (cmd !== "pick_path") return host.call(cmd, args);
  const pick = picks[pickIndex++];
  assert.ok(pick, "an unexpected file dialog");
  pick.asked = args;
  // The dialog's answer goes through the host, which then takes that path from the page.
  await host.answerNextPick(pick.answer);
  return host.call(cmd, args);
}

/** The next file dialog answers `answer`; resolves to the arguments of its request once asked. */
function nextPick(answer: string | null): () => unknown {
  const pick: { answer: string | null; asked?: unknown } = { answer };
  picks.push(pick);
  return () => pick.asked;
}

const menu = (page: Page) => page.locator(".menu-pop");
const item = (page: Page, name: string | RegExp) => page.getByRole("menuitem", { name, exact: true });

/** Does the action and waits for the page's reload that it causes. */
async function reloadsAfter(page: Page, action: () => Promise<void>): Promise<void> {
  await Promise.all([page.waitForEvent("load"), action()]);
}

async function openMenu(page: Page): Promise<void> {
  await page.getByRole("button", { name: "File menu" }).click();
  await menu(page).waitFor();
}

async function frameOn(page: Page, name: string): Promise<void> {
  await page.locator(".sidebar .brand").waitFor();
  await openMenu(page);
  assert.equal(await menu(page).locator(".menu-head").last().textContent(), `Current: ${name}`);
  await page.getByRole("button", { name: "File menu" }).click();
  await menu(page).waitFor({ state: "detached" });
}

function sqlite(file: string, sql: string): string {
  return execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
}

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser);
  const problems = watchProblems(page);
  await answerCommands(page, answerPage);
  await page.goto(url);
  await frameOn(page, "books.sqlite3");

  // The menu of a new file: nothing to undo or redo, and no other recent file.
  await openMenu(page);
  assert.equal(await item(page, /^Undo/).textContent(), "Undo Ctrl+Z");
  assert.equal(await item(page, /^Undo/).isDisabled(), true);
  assert.equal(await item(page, /^Redo/).isDisabled(), true);
  assert.deepEqual(await menu(page).locator(".menu-head").allTextContents(), ["Current: books.sqlite3"]);

  // A press outside closes the menu; at its next opening it names the step a change made meanwhile.
  await page.locator("main").click();
  await menu(page).waitFor({ state: "detached" });
  await host.call("db_exec", {
    sql: "BEGIN; INSERT INTO undolog(sql, label) VALUES (NULL, 'Add payee'); INSERT INTO payees (name) VALUES ('Cafe'); COMMIT;",
  });
  await openMenu(page);
  await item(page, /^Undo Add payee/).click();
  await toast(page, "Undid: Add payee");
  await openMenu(page);
  await item(page, /^Redo Add payee/).waitFor();
  assert.equal(await item(page, /^Redo/).isEnabled(), true);
  assert.equal(await item(page, /^Undo/).isDisabled(), true);

  // Save a copy: the dialog proposes the name with " copy", and the page reloads on the copy and
  // says so.
  const copy = join(folder, "books copy.sqlite3");
  const copyAsked = nextPick(copy);
  await reloadsAfter(page, () => item(page, "Save a copy as…").click());
  await toast(page, "Now working in books copy.sqlite3; the original stays as it was saved.");
  await frameOn(page, "books copy.sqlite3");
  assert.deepEqual(copyAsked(), { mode: "save", title: "Save a copy as", exts: ["sorvik", "sqlite3", "sqlite", "db"], defaultName: "books copy.sqlite3" });

  // A cancelled "New data file" dialog switches nothing.
  await openMenu(page);
  const newAsked = nextPick(null);
  const beforeNew = sent.length;
  await item(page, "New file…").click();
  await menu(page).waitFor({ state: "detached" });
  // The dialog is asked through a command of the page, which a loaded machine may send later than a fixed wait.
  await eventually(async () => newAsked(), { mode: "save", title: "New data file", exts: ["sorvik", "sqlite3", "sqlite", "db"], defaultName: "Finances.sorvik" });

  // A taken name is refused by the host, and the page stays on its file.
  await openMenu(page);
  nextPick(books);
  await item(page, "New file…").click();
  await toast(page, "A file with that name already exists. Choose a new name.");
  // The cancelled dialog was answered before this one: the only switch asked for since is this one's.
  assert.deepEqual(sent.slice(beforeNew).filter((cmd) => cmd === "db_switch"), ["db_switch"]);

  // The original is a recent file now that it is not the current one; opening it needs no dialog.
  await openMenu(page);
  await menu(page).locator(".menu-head", { hasText: "Recent" }).waitFor();
  assert.deepEqual(await menu(page).locator(".menu-head").allTextContents(), ["Recent", "Current: books copy.sqlite3"]);
  assert.equal(await item(page, "books.sqlite3").getAttribute("title"), books);
  await reloadsAfter(page, () => item(page, "books.sqlite3").click());
  await frameOn(page, "books.sqlite3");

  // A recent file the host refuses: its message, the menu closed, the page on its file.
  writeFileSync(copy, "no longer a data file");
  await openMenu(page);
  await item(page, "books copy.sqlite3").click();
  await toast(page, "That is not a Bramloft data file.");
  assert.equal(await menu(page).count(), 0);
  await frameOn(page, "books.sqlite3");

  // Another program's database: refused in words, and neither it nor its folder changed by a byte.
  mkdirSync(photos);
  sqlite(catalogue, "CREATE TABLE x(a); INSERT INTO x VALUES (1);");
  const catalogueBytes = readFileSync(catalogue);
  await openMenu(page);
  nextPick(catalogue);
  await item(page, "Open…").click();
  await toast(page, foreign);
  assert.deepEqual(readdirSync(photos), ["other.db"]);
  assert.ok(readFileSync(catalogue).equals(catalogueBytes), "the other program's database is unchanged");
  await frameOn(page, "books.sqlite3");

  // A file whose last migration fails: one sound backup kept beside it, then opened from the menu.
  const broken = join(folder, "broken.sqlite3");
  execFileSync("sqlite3", [books, `.backup '${broken}'`]);
  mkdirSync(join(folder, "broken.backups"));
  execFileSync("sqlite3", [books, `.backup '${join(folder, "broken.backups", "sorvik-2026-01-01.sqlite3")}'`]);
  sqlite(broken, `PRAGMA user_version = ${Number(sqlite(broken, "PRAGMA user_version")) - 1}`);
  await openMenu(page);
  const openAsked = nextPick(broken);
  await reloadsAfter(page, () => item(page, "Open…").click());
  assert.deepEqual(openAsked(), { mode: "open", title: "Open data file", exts: ["sorvik", "sqlite3", "sqlite", "db"] });
  const recovery = page.locator(".recovery");
  await recovery.waitFor();
  assert.match(await recovery.locator("p.muted").first().textContent() ?? "", /duplicate column name/);
  assert.equal(await recovery.locator("code").first().textContent(), broken);
  const row = recovery.locator(".recovery-table tbody tr", { hasText: "2026-01-01" });
  await row.waitFor();
  assert.equal(await row.locator(".badge.ok").textContent(), "ok");
  const restoreButton = row.getByRole("button");

  // Cancelled: nothing changes. A taken name: the host's refusal, and the button usable again.
  nextPick(null);
  const beforeRestore = sent.length;
  await restoreButton.click();
  const takenAsked = nextPick(books);
  await restoreButton.click();
  await recovery.locator(".toast-inline", { hasText: "A file with that name already exists. Choose a new name." }).waitFor();
  // The cancelled dialog was answered before this one: the only restore asked for since is this one's.
  assert.deepEqual(sent.slice(beforeRestore).filter((cmd) => cmd === "restore_backup"), ["restore_backup"]);
  assert.equal(await recovery.locator(".toast-inline").count(), 1);
  // Asked beside the file that failed.
  assert.deepEqual(takenAsked(), { mode: "save", title: "Restore backup as new file", exts: ["sorvik", "sqlite3"], defaultName: "Restored 2026-01-01.sorvik", near: broken });
  assert.equal(await restoreButton.textContent(), "Restore to new file");
  assert.equal(await restoreButton.isEnabled(), true);

  // Restored to a new file: the page reloads into the frame on it.
  nextPick(join(folder, "Restored 2026-01-01.sorvik"));
  await reloadsAfter(page, () => restoreButton.click());
  await frameOn(page, "Restored 2026-01-01.sorvik");

  // A file another window holds open, as the host records it at start-up: nothing is damaged, so
  // the screen offers to try it again or to open another file. Trying while it is held is refused.
  const held = join(folder, "held.sqlite3");
  execFileSync("sqlite3", [books, `.backup '${held}'`]);
  holder = startHostPipe(tool, held);
  await holder.call("db_path");
  // The host names the file it started on to the page, as it names a file chosen in its dialogs.
  await host.handOut(held);
  startFailure = [held, busy];
  await page.reload();
  await recovery.waitFor();
  assert.equal(await recovery.locator("p").last().textContent(), "Restore always writes a new file.");
  await recovery.getByRole("button", { name: "Try again" }).click();
  await recovery.locator(".toast-inline", { hasText: busy }).waitFor();
  const otherAsked = nextPick(books);
  await reloadsAfter(page, () => recovery.getByRole("button", { name: "Open another file…" }).click());
  assert.deepEqual(otherAsked(), { mode: "open", title: "Open data file", exts: ["sorvik", "sqlite3", "sqlite", "db"] });
  await frameOn(page, "books.sqlite3");

  // Another program's database named at start-up, as the host records its refusal: nothing is
  // damaged and trying it again would not help, so the screen offers another file or a new one.
  await host.handOut(catalogue);
  startFailure = [catalogue, foreign];
  await page.reload();
  await recovery.waitFor();
  assert.equal(await recovery.locator("p.muted").first().textContent(), foreign);
  assert.deepEqual(await recovery.locator(".row-flex button").allTextContents(), ["Open another file…", "New file…"]);
  assert.equal(await recovery.locator("p").last().textContent(), "Restore always writes a new file.");
  const fresh = join(folder, "Fresh.sorvik");
  const freshAsked = nextPick(fresh);
  await reloadsAfter(page, () => recovery.getByRole("button", { name: "New file…" }).click());
  assert.deepEqual(freshAsked(), { mode: "save", title: "New data file", exts: ["sorvik", "sqlite3", "sqlite", "db"], defaultName: "Finances.sorvik" });
  await frameOn(page, "Fresh.sorvik");
  assert.deepEqual(readdirSync(photos), ["other.db"]);
  assert.ok(readFileSync(catalogue).equals(catalogueBytes), "the other program's database is unchanged");

  // In a plain browser the menu offers undo and redo only.
  const plain = await journeyPage(browser);
  await plain.goto(url);
  await plain.locator(".sidebar .brand").waitFor();
  await openMenu(plain);
  assert.equal(await item(plain, /^Undo/).count(), 1);
  assert.equal(await item(plain, /^Redo/).count(), 1);
  assert.deepEqual(await menu(plain).locator(".menu-head").allTextContents(), [
    "File commands need the desktop app",
    "Current: In-memory demo (browser mode)",
  ]);

  assert.deepEqual(problems, []);
  console.log("file journey: copy, cancel, refusals, recent file, recovery and restore, another program's database");
} finally {
  await browser.close();
  server.close();
  await host.close();
  await holder?.close();
  rmSync(folder, { recursive: true, force: true });
}
