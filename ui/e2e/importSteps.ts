// The steps of the import view that the browser journeys share: choosing a file, retargeting an
// account of the preview, ticking rows, importing, and reading what the view and the sidebar show.

import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { eventually, eventuallyMatching, toast, until } from "./pageSteps";

const literal = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export const previewCard = (page: Page, heading: string) =>
  page.locator(".preview-account").filter({ has: page.locator("h3", { hasText: new RegExp(`^${literal(heading)}$`) }) });

/** What a result page says once its import was undone. */
export const undoneText = "This import was undone: nothing of it is left in the books.";

export const footer = (page: Page) => page.locator(".preview-foot > span");
export const statuses = (page: Page) => page.locator(".import-preview tbody .badge").allInnerTexts();

export async function openImport(page: Page): Promise<void> {
  await page.locator(".sidebar .views button", { hasText: "Import" }).click();
  await page.locator(".import h1", { hasText: /^Import$/ }).waitFor();
}

/** Chooses a file in the file card (the view's main page must show). */
export async function chooseFile(page: Page, name: string, contents: string | Buffer): Promise<void> {
  await page.getByLabel("Import file").setInputFiles({ name, mimeType: "text/plain", buffer: Buffer.from(contents) });
  await page.locator(".import .file-name", { hasText: name }).waitFor();
}

/** The cards of a preview being read again for the targets just chosen. */
export const readingCards = (page: Page) => page.locator('.preview-account[aria-busy="true"]');

/**
 * Chooses the target of an account of the preview, and waits until the preview was read again for
 * it. The list is turned to first, as a person does: it lists the accounts only then.
 */
export async function retarget(page: Page, heading: string, target: string): Promise<void> {
  const card = previewCard(page, heading);
  await card.getByLabel(`Target of ${heading}`).focus();
  await card.getByLabel(`Target of ${heading}`).selectOption({ label: target });
  await until(() => card.getByLabel(`Target of ${heading}`).locator("option:checked"), target);
  await eventually(() => readingCards(page).count(), 0);
}

/** The preview footer's Import button. */
export const importButton = (page: Page) => page.locator(".preview-foot").getByRole("button", { name: "Import", exact: true });

/** Imports the preview; answers the result's counts line. */
export async function importPreview(page: Page): Promise<string> {
  await importButton(page).click();
  await page.locator(".import h1", { hasText: "Import complete" }).waitFor();
  return page.locator(".import .card p").first().innerText();
}

export async function importAnother(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Import another file" }).click();
  await page.getByLabel("Import file").waitFor();
}

/** What the sidebar says of the books: each account with its balance, and the net worth, read together. */
export function books(page: Page): Promise<string> {
  return page.locator(".sidebar").evaluate((bar) => ["accounts", "networth"].map((part) => bar.querySelector<HTMLElement>(`.${part}`)?.innerText).join("\n"));
}

/**
 * Waits until the sidebar says of the books what `pattern` matches, and answers what it says: the
 * view draws a step's own page first and the sidebar after it.
 */
export function booksShow(page: Page, pattern: RegExp): Promise<string> {
  return eventuallyMatching(() => books(page), pattern);
}

/** Presses the window's undo key outside any field. */
export async function undoKey(page: Page): Promise<void> {
  await page.locator(".import").click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+z");
}

/** Ctrl+Z undoes the import; the books read as they did before it, and the result page says so, no longer what it wrote. */
export async function undoImport(page: Page, before: string): Promise<void> {
  assert.equal(await page.locator(".import .page-head h1").innerText(), "Import complete");
  await undoKey(page);
  await toast(page, "Undid: Import");
  await eventually(() => books(page), before);
  await eventually(() => page.locator(".import .page-head h1").innerText(), "Import undone");
  assert.deepEqual(await page.locator(".import .scroll p").allInnerTexts(), [undoneText]);
}
