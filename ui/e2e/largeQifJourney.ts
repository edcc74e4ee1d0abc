// A large QIF file through the host, in Debian's chromium on the built page with its commands
// answered by the real host (the host_pipe tool) and its file dialog answered by this test: a
// generated file of 200,000 transactions, 2,000 of which the books already hold, is staged; the
// tabs count it; its amounts show two decimals though the books total in yen; the duplicates are included and skipped again in one press each; it is imported,
// and the books hold the included rows and their transfer counterparts; Ctrl+Z removes them all.
// An undo under a held stage lets it go, and the file is checked again. Leaving the screen frees
// the stage, also when the staging answers only after the screen closed. A small file with
// day-first dates, a brokerage and an unreadable amount is offered the order that reads its dates,
// and imported without its brokerage.
// Usage: tsx e2e/largeQifJourney.ts <built page directory> <host_pipe tool> <write_bench_qif tool>

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { commandDriver } from "../src/core/commandDriver";
import { setBaseCurrency } from "../src/core/currencies";
import { startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { commitImportPreview } from "../src/import/commitImport";
import { matchImportAccounts, previewImport } from "../src/import/importPreview";
import { decodeImportText } from "../src/import/importText";
import { qifToParsedImport } from "../src/import/qifReader";
import { brokerageQif } from "./brokerageQif";
import { answerCommands } from "./hostRoad";
import { openImport, undoneText } from "./importSteps";
import { journeyPage, launchChromium, servePage, watchProblems } from "./pageServer";
import { eventually, toast, until } from "./pageSteps";

const [dist, tool, writeQif] = process.argv.slice(2);
if (!dist || !tool || !writeQif) throw new Error("usage: largeQifJourney.ts <built page directory> <host_pipe tool> <write_bench_qif tool>");

const rows = 200_000;
const held = 2_000;
const folder = mkdtempSync(join(tmpdir(), "bramloft-large-qif-"));
const qifPath = join(folder, "large.qif");
execFileSync(writeQif, [qifPath, String(rows)]);
const host = startHostPipe(tool, join(folder, "books.sqlite3"));
const db = await openDb(commandDriver(host.call));

// The books already hold the first plain entries of the file's checking account.
const parsed = qifToParsedImport(decodeImportText(readFileSync(qifPath)).text);
parsed.accounts = parsed.accounts.filter((a) => a.name === "Checking").map((a) => ({ ...a, txns: a.txns.filter((t) => !t.transfer && !t.splits).slice(0, held) }));
await commitImportPreview(db, await previewImport(db, parsed, await matchImportAccounts(db, parsed)));
// Totals in yen: the staged amounts, read as hundredths, must still show two decimals.
await setBaseCurrency(db, "JPY");
const transactionCount = async () => (await db.get<{ n: number }>("SELECT COUNT(*) AS n FROM transactions"))!.n;
const before = await transactionCount();

const numbers = (text: string) => [...text.matchAll(/\d[\d,]*/g)].map((m) => Number(m[0].replace(/,/g, "")));
const tabs = (page: Page) => page.locator(".filter-tabs button");
const footer = (page: Page) => page.locator(".large-import .preview-foot > span");

/** The commands the page sent, in order. */
const sent: string[] = [];
/** While set, a staging reaches the host only once it settles: the screen can be left while one is surely under way. */
let holdStaging: Promise<void> | null = null;

async function openLarge(page: Page): Promise<void> {
  await openImport(page);
  await host.answerNextPick(qifPath);
  await page.getByRole("button", { name: "Large QIF file (100k+ transactions)…" }).click();
  await page.locator(".import .sub", { hasText: "Large QIF file" }).waitFor();
}

/** True once the host's stage slot is empty. */
const stageEmpty = () => host.call("import_preview_page", { offset: 0, limit: 1 }).then(() => false, (text: string) => text === "Nothing is staged for import.");

const { server, url } = await servePage(dist);
const browser = await launchChromium();
try {
  const page = await journeyPage(browser, { viewport: { width: 1360, height: 900 } });
  const problems = watchProblems(page);
  await answerCommands(page, async (cmd, args) => {
    sent.push(cmd);
    if (cmd === "import_stage_file" && holdStaging) await holdStaging;
    return host.call(cmd, args);
  });
  await page.goto(url);
  await page.locator(".sidebar .brand").waitFor();

  // Staged: the tabs count every row once; the held entries are duplicates and are not included.
  await openLarge(page);
  await page.locator(".large-import .filter-tabs").waitFor();
  assert.match(await page.locator(".large-import .card h3").first().innerText(), /^large\.qif$/);
  const [all, fresh, duplicate, possible, counterpart] = (await tabs(page).allInnerTexts()).map((t) => numbers(t).at(-1)!);
  assert.deepEqual((await tabs(page).allInnerTexts()).map((t) => t.replace(/ \([\d,]+\)$/, "")), ["All", "New", "Duplicate", "Possible duplicate", "Transfer (other side)"]);
  assert.equal(all, rows);
  assert.equal(fresh + duplicate + possible + counterpart, rows);
  assert.equal(duplicate + possible, held);
  assert.ok(counterpart > 0);
  await until(() => footer(page), `${fresh.toLocaleString("en-US")} will be imported · ${held.toLocaleString("en-US")} likely duplicates`);
  assert.equal(await page.locator(".large-import .pager span").innerText(), `Page 1 of ${Math.ceil(rows / 200).toLocaleString("en-US")}`);
  for (const amount of await page.locator(".staged-rows td.num").allInnerTexts()) assert.match(amount, /^-?\d{1,3}(,\d{3})*\.\d\d$/);
  // The page's rows in view are drawn; scrolling its box draws its last row.
  const drawn = page.locator(".staged-rows tbody tr:has(td)");
  assert.ok((await drawn.count()) < 60);
  await page.locator(".staged-wrap").evaluate((box) => (box.scrollTop = box.scrollHeight));
  await page.getByLabel("Include row 200", { exact: true }).waitFor();

  // Every duplicate in one press, not only the 200 on the page; and skipped again.
  await tabs(page).filter({ hasText: /^Duplicate/ }).click();
  await page.getByRole("button", { name: "Include all duplicates" }).click();
  await until(() => footer(page), `${(fresh + duplicate).toLocaleString("en-US")} will be imported · ${held.toLocaleString("en-US")} likely duplicates`);
  await page.getByRole("button", { name: "Skip all duplicates" }).click();
  await until(() => footer(page), `${fresh.toLocaleString("en-US")} will be imported · ${held.toLocaleString("en-US")} likely duplicates`);

  // Imported: one transaction per included row, plus the other sides of its transfers.
  await page.locator(".large-import .preview-foot").getByRole("button", { name: "Import" }).click();
  await page.locator(".large-import h3", { hasText: "Import complete" }).waitFor();
  const [written, counterparts, skipped, created] = numbers(await page.locator(".large-import .card p").innerText());
  assert.deepEqual([written, skipped, created], [fresh, rows - fresh, 4]);
  await toast(page, `Imported ${fresh.toLocaleString("en-US")} transactions`);
  assert.equal(await transactionCount(), before + written + counterparts);
  assert.ok(await stageEmpty());

  await page.locator(".import").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Import");
  assert.equal(await transactionCount(), before);
  await page.locator(".large-import h3", { hasText: "Import undone" }).waitFor();
  assert.equal(await page.locator(".large-import .card p").innerText(), undoneText);
  await page.getByRole("button", { name: "Done" }).click();

  // The books change under a held stage: Ctrl+Z undoes a rule added before the file was staged. The
  // stage is let go, nothing can be imported, and the screen says so; the file can be checked again.
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await page.getByLabel("Rule text").fill("no such payee");
  await page.getByLabel("Rename to").fill("Nobody");
  await page.getByRole("button", { name: "Add rule" }).click();
  await page.locator(".rules tbody tr", { hasText: "no such payee" }).waitFor();
  await openLarge(page);
  await page.locator(".large-import .filter-tabs").waitFor();
  await page.locator(".import").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+z");
  await toast(page, "Undid: Add rule");
  await page.locator(".large-import .card.warn", { hasText: "The books changed after this file was checked against them" }).waitFor();
  await eventually(stageEmpty, true, "the stage was let go");
  assert.equal(await page.locator(".large-import .filter-tabs").count(), 0);
  assert.ok(await page.locator(".large-import .preview-foot").getByRole("button", { name: "Import" }).isDisabled());
  await page.getByRole("button", { name: "Check the file again" }).click();
  await page.locator(".large-import .filter-tabs").waitFor();
  assert.equal(await stageEmpty(), false);

  // Leaving the screen discards the stage it made.
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await until(() => page.locator("h1"), "Settings");
  await eventually(stageEmpty, true, "the stage was freed on leaving");

  // Leaving while the file is still being staged: the late answer is discarded when it comes.
  let release = () => {};
  holdStaging = new Promise((settle) => (release = settle));
  const asked = sent.length;
  await openLarge(page);
  await eventually(async () => sent.slice(asked).includes("import_stage_file"), true, "the file was sent to be staged");
  assert.equal(await page.locator(".large-import .busy").innerText(), "Reading and checking the file…");
  await page.locator(".sidebar .views button", { hasText: "Settings" }).click();
  await until(() => page.locator("h1"), "Settings");
  holdStaging = null;
  release();
  await eventually(async () => sent.slice(asked).includes("import_discard"), true, "the late stage was discarded");
  assert.ok(await stageEmpty(), "the late stage was freed");

  // A file the screen cannot take as it is. Its day-first dates are counted and the order that
  // reads them offered; read in it, the brokerage is left out whole and named, with the checking
  // rows that pay into it; the unreadable amount's row is left unticked but may be ticked; and
  // nothing of the brokerage is written.
  const brokeragePath = join(folder, "brokerage.qif");
  writeFileSync(brokeragePath, brokerageQif);
  await openImport(page);
  await host.answerNextPick(brokeragePath);
  await page.getByRole("button", { name: "Large QIF file (100k+ transactions)…" }).click();
  const leftOut = () => page.locator(".large-import .left-out li");
  await until(
    () => page.locator(".large-import .date-order.warn span"),
    "5 dates in this file cannot be read as MM/DD/YY (US), but all of them read as DD/MM/YY: entries may be missing or have day and month swapped.",
  );
  await until(leftOut, ["Brokerage: 2 investment records"]);
  await page.getByRole("button", { name: "Read dates as DD/MM/YY" }).click();
  await until(leftOut, ["Brokerage: 2 investment records, and 2 entries that move money to or from it"]);
  assert.equal(await page.locator(".large-import .date-order.warn").count(), 0);
  await until(() => footer(page), "2 will be imported · 0 likely duplicates");
  const unreadable = page.getByLabel("Include row 2", { exact: true });
  assert.equal(await unreadable.isChecked(), false);
  assert.equal(await page.locator(".staged-rows tbody tr").nth(1).locator(".badge").getAttribute("title"), "Amount could not be read: tick the row to import it as 0.00");
  // The box shows the host's answer, which comes after the click.
  await unreadable.click();
  await until(() => footer(page), "3 will be imported · 0 likely duplicates");
  await unreadable.click();
  await until(() => footer(page), "2 will be imported · 0 likely duplicates");
  await eventually(() => unreadable.isChecked(), false, "the row is unticked again");
  const beforeBrokerage = await transactionCount();
  await page.locator(".large-import .preview-foot").getByRole("button", { name: "Import" }).click();
  await page.locator(".large-import h3", { hasText: "Import complete" }).waitFor();
  assert.equal(await transactionCount(), beforeBrokerage + 3);
  const brokerage = await db.get<{ accounts: number; inv: number }>(
    "SELECT (SELECT COUNT(*) FROM accounts WHERE name = 'Brokerage') AS accounts, (SELECT COUNT(*) FROM inv_txns) AS inv",
  );
  assert.deepEqual(brokerage, { accounts: 0, inv: 0 });

  assert.deepEqual(problems, []);
  console.log(`large QIF journey: ${rows} rows staged, ${held} duplicates, ${written} imported with ${counterparts} counterparts, undone; stages freed on leaving; a brokerage left out`);
} finally {
  await browser.close();
  server.close();
  await host.close();
  rmSync(folder, { recursive: true, force: true });
}
