// Steps every browser journey takes on the page: waiting for an answer or a text to show, and
// reading a toast.

import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";

/** Waits until what `read` answers equals `want` (up to 5 s); fails with the last answer. */
export async function eventually<T>(read: () => Promise<T>, want: T, message?: string): Promise<void> {
  for (let i = 0; ; i++) {
    const seen = await read();
    if (JSON.stringify(seen) === JSON.stringify(want)) return;
    if (i === 100) return assert.deepEqual(seen, want, message);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Waits until the text of what `read` finds equals `text` (up to 5 s); fails with the last text seen. */
export function until(read: () => Locator, text: string | string[]): Promise<void> {
  return eventually<string | string[]>(() => (Array.isArray(text) ? read().allInnerTexts() : read().innerText().catch(() => "")), text);
}

/** Waits for a toast with the text and closes it. */
export async function toast(page: Page, text: string): Promise<void> {
  await page.locator(".toast", { hasText: text }).waitFor({ timeout: 5000 });
  await page.locator(".toast").click();
}
