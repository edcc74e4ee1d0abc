// Steps every browser journey takes on the page: waiting for a text to show, and reading a toast.

import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";

/** Waits until the text of what `read` finds equals `text` (up to 5 s); fails with the last text seen. */
export async function until(read: () => Locator, text: string | string[]): Promise<void> {
  const want = JSON.stringify(text);
  let seen = "";
  for (let i = 0; i < 100; i++) {
    const found = read();
    seen = JSON.stringify(Array.isArray(text) ? await found.allInnerTexts() : await found.innerText().catch(() => ""));
    if (seen === want) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(seen, want);
}

/** Waits for a toast with the text and closes it. */
export async function toast(page: Page, text: string): Promise<void> {
  await page.locator(".toast", { hasText: text }).waitFor({ timeout: 5000 });
  await page.locator(".toast").click();
}
