// The program's shell asks the page before its window closes (does it hold typed work? may it
// close? enter it for a logout). In chromium the page's answer is kept where a journey calls it as
// the shell does.

import type { Page } from "playwright-core";

/** Keeps the page's answer to the window's close; call before the page loads, after its commands are answered. */
export async function keepClosingAnswer(page: Page): Promise<void> {
  await page.addInitScript(`
    const internals = window.__BRAMLOFT_INTERNALS__;
    window.__BRAMLOFT_INTERNALS__ = { ...internals, whenClosing: (answer) => ((window.closingAnswer = answer), () => undefined) };
  `);
}

/** Asks the page as the shell does: "holds" (typed work held?), "ask" (may the window close?) or "enter" (a logout). */
export const closing = (page: Page, how: "holds" | "ask" | "enter") =>
  page.evaluate((how) => (window as unknown as { closingAnswer(how: string): unknown }).closingAnswer(how), how);
