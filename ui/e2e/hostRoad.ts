// The page in chromium as the program's window shows it: the shell's globals defined before the
// page's scripts run, and every command the page sends handed to `answer` (the real host, or a file
// dialog answered by the test). A rejected answer reaches the page as the host's error text.

import type { Page } from "playwright-core";

export type CommandAnswer = (cmd: string, args: object) => Promise<unknown>;

export async function answerCommands(page: Page, answer: CommandAnswer): Promise<void> {
  await page.exposeFunction("bramloftHost", async (body: string) => {
    const { cmd, args } = JSON.parse(body) as { cmd: string; args: object };
    const value = await answer(cmd, args).catch((text: unknown) => Promise.reject(new Error(String(text))));
    return JSON.stringify(value);
  });
  // A text, since the test runner's function wrappers do not exist in the page.
  await page.addInitScript(`
    window.__BRAMLOFT_INTERNALS__ = { listen: () => () => undefined };
    window.webkit = { messageHandlers: { bramloft: { postMessage: (body) => window.bramloftHost(body) } } };
  `);
}
