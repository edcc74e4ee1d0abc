// Steps every browser journey takes on the page: waiting for an answer or a text to show, and
// reading a toast. Waits end as soon as what they wait for holds; their limit is only there to end
// a run that went wrong, so it is sized for a heavily loaded machine.

import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";

/** The longest any step waits for the page, in milliseconds. */
export const patience = 120_000;

/** Resolves after `ms` milliseconds. */
export const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Reads until `holds` takes what `read` answers (up to `patience`), and answers it; else `fail` is given the last answer. */
async function readUntil<T>(read: () => Promise<T>, holds: (seen: T) => boolean, fail: (seen: T) => void): Promise<T> {
  const until = Date.now() + patience;
  for (;;) {
    const seen = await read();
    if (holds(seen)) return seen;
    if (Date.now() > until) {
      fail(seen);
      return seen;
    }
    await pause(50);
  }
}

/** Waits until what `read` answers equals `want` (up to `patience`); fails with the last answer. */
export async function eventually<T>(read: () => Promise<T>, want: T, message?: string): Promise<void> {
  await readUntil(read, (seen) => JSON.stringify(seen) === JSON.stringify(want), (seen) => assert.deepEqual(seen, want, message));
}

/** Waits until the text `read` answers matches `pattern` (up to `patience`) and answers it; fails with the last text. */
export function eventuallyMatching(read: () => Promise<string>, pattern: RegExp): Promise<string> {
  return readUntil(read, (seen) => pattern.test(seen), (seen) => assert.match(seen, pattern));
}

/** Waits until the text of what `read` finds equals `text` (up to `patience`); fails with the last text seen. */
export function until(read: () => Locator, text: string | string[]): Promise<void> {
  return eventually<string | string[]>(() => (Array.isArray(text) ? read().allInnerTexts() : read().innerText().catch(() => "")), text);
}

/** What the Add account dialog is given besides the name; a field left out keeps what the dialog shows. */
export interface NewAccountFields {
  type?: string;
  balance?: string;
  asOf?: string;
}

/** Fills the Add account dialog already open and adds the account, waiting for the dialog to close. */
export async function addAccountInDialog(page: Page, name: string, fields: NewAccountFields = {}): Promise<void> {
  const dialog = page.getByRole("dialog", { name: "Add account" });
  await dialog.getByLabel("Name").fill(name);
  if (fields.type) await dialog.getByLabel("Type").selectOption(fields.type);
  if (fields.balance !== undefined) await dialog.getByLabel(/Opening balance|Amount owed/).fill(fields.balance);
  if (fields.asOf) await dialog.getByLabel("As of").fill(fields.asOf);
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
}

/** The last notice read on each page: its document (by time origin) and number in the record. */
const lastRead = new WeakMap<Page, { origin: number; seq: number }>();

/**
 * Waits for a notice holding the text, newer than the last one read on the page, and closes the
 * toast if it still shows. The notice is read from the page's record of notices, as a short-lived
 * toast may be gone before a slow run looks at the screen.
 */
export async function toast(page: Page, text: string): Promise<void> {
  const read = lastRead.get(page) ?? { origin: 0, seq: 0 };
  const found = await page.waitForFunction(
    ({ read, text }) => {
      const after = performance.timeOrigin === read.origin ? read.seq : 0;
      const notices = (globalThis as { bramloftNotices?: { seq: number; text: string }[] }).bramloftNotices ?? [];
      const notice = notices.find((n) => n.seq > after && n.text.includes(text));
      return notice && { origin: performance.timeOrigin, seq: notice.seq };
    },
    { read, text },
    { timeout: patience },
  );
  lastRead.set(page, (await found.jsonValue())!);
  await page.locator(".toast").evaluateAll((shown) => shown.forEach((e) => (e as HTMLElement).click()));
}

/**
 * Types the text into the field key by key, as a person does, giving the page a moment after each
 * key to answer it, and checks that the field still holds the text as typed: a field that read its
 * text in the middle of a word would have written it over.
 */
export async function typeKeys(field: Locator, text: string): Promise<void> {
  await field.selectText();
  for (const key of text) {
    await field.press(key === " " ? "Space" : key);
    await pause(150);
  }
  assert.equal(await field.inputValue(), text, "the field holds what was typed");
}
