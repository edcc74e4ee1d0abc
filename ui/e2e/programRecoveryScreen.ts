// Test support: the recovery screen of the real program, read and pressed through the inspector,
// and written to screenshots at both window sizes.

import { resizeWindow, screenshot } from "./programWindow";
import { type InspectedPage, shown } from "./webInspector";

export interface RecoveryScreenText {
  paragraphs: string[];
  /** The labels of the ways forward, in order. */
  buttons: string[];
}

/** Waits for the screen to have looked for backups and finding none, then reads it. */
export async function readRecoveryScreen(page: InspectedPage): Promise<RecoveryScreenText> {
  await shown(page, ".recovery p", "No backups found");
  return page.run<RecoveryScreenText>(`() => ({
    paragraphs: [...document.querySelectorAll(".recovery p")].map((p) => p.textContent),
    buttons: [...document.querySelectorAll(".recovery .row-flex button")].map((b) => b.textContent),
  })`);
}

export const pressOnRecoveryScreen = (page: InspectedPage, text: string) =>
  page.run(`(text) => [...document.querySelectorAll(".recovery button")].find((b) => b.textContent === text).click()`, text);

/** Writes the screen to `{folder}/recovery-{name}-{width}.png` at 1360×900 and 960×600. */
export async function shootRecoveryScreen(page: InspectedPage, folder: string, name: string): Promise<void> {
  for (const [width, height] of [[1360, 900], [960, 600]]) {
    await resizeWindow(page, width, height);
    await screenshot(`${folder}/recovery-${name}-${width}.png`);
  }
}
