// What the two online-service journeys share: a page on the host road that keeps its console
// lines (to look for secrets in them), and answering the page's questions while keeping their texts.

import type { Browser, Page } from "playwright-core";
import { answerCommands, type CommandAnswer } from "./hostRoad";
import { watchProblems } from "./pageServer";

/** A 1360×900 page whose commands go to answer, opened at url. */
export async function openServicePage(browser: Browser, url: string, answer: CommandAnswer) {
  const page = await browser.newPage({ viewport: { width: 1360, height: 900 } });
  const problems = watchProblems(page);
  const consoleLines: string[] = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  await answerCommands(page, answer);
  await page.goto(url);
  return { page, problems, consoleLines };
}

/** Answers the next question of the page and adds its text to questions; fails when none comes within 30 s. */
export function answerQuestion(page: Page, questions: string[], yes: boolean): Promise<void> {
  return new Promise<void>((done, fail) => {
    const late = setTimeout(() => fail(new Error("the page asked no question")), 30_000);
    page.once("dialog", async (dialog) => {
      clearTimeout(late);
      questions.push(dialog.message());
      await (yes ? dialog.accept() : dialog.dismiss());
      done();
    });
  });
}
