// Test support: the real program's window under Xvfb, found by its title with xdotool: resized to a
// window size the page then has, typed into, and written to a screenshot; and the program's own file
// dialogs, answered as a user answers them.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { patience, pause } from "./pageSteps";
import type { InspectedPage } from "./webInspector";

/**
 * The X windows of the visible windows whose titles match the pattern. A window that closes while
 * xdotool looks at it fails the search (BadWindow): it is then made again.
 */
export function windowsNamed(name = "^Bramloft$"): string[] {
  for (let tries = 1; ; tries++) {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], { encoding: "utf8", stdio: "pipe" }).trim().split("\n");
    } catch (failure) {
      if (tries === 5 || !String((failure as { stderr?: string }).stderr).includes("BadWindow")) throw failure;
    }
  }
}

/** The X window of the first visible window whose title matches the pattern. */
export function windowId(name = "^Bramloft$"): string {
  return windowsNamed(name)[0];
}

/** Resizes the program's window and waits until its page is as wide. */
export async function resizeWindow(page: InspectedPage, width: number, height: number): Promise<void> {
  execFileSync("xdotool", ["windowsize", windowId(), String(width), String(height)]);
  await page.run(`(w) => new Promise((resolve) => { const look = () => (innerWidth === w ? resolve() : setTimeout(look, 50)); look(); })`, width);
}

/**
 * Types the text key by key into the field the page script `field` finds, its text selected first.
 * A loaded machine can drop keys sent right after a save or a redraw (the page sees no keydown for
 * them): the text is typed again, as a person would, each time waiting longer for the keys, until
 * the patience of a step runs out.
 */
export async function typeUntilHeld(page: InspectedPage, field: string, text: string, name: string): Promise<void> {
  const value = () => page.run<string>(`() => ${field}.value`);
  const end = Date.now() + patience;
  for (let tries = 1; ; tries++) {
    await page.run(`() => ${field}.focus()`);
    execFileSync("xdotool", ["windowfocus", "--sync", windowId()]);
    execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "40", "--", text]);
    for (const until = Date.now() + 10_000 * tries; Date.now() < until; await pause(100)) if ((await value()) === text) return;
    assert.ok(Date.now() < end, `${name} typed`);
  }
}

/** Writes the program's window to a PNG file once what was drawn last has settled. */
export async function screenshot(file: string): Promise<void> {
  await pause(300);
  execFileSync("import", ["-window", windowId(), file]);
}

/** The window-name pattern of exactly this title. */
const titled = (title: string) => `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;

function dialogOpen(title: string): boolean {
  try {
    windowId(titled(title));
    return true;
  } catch {
    return false;
  }
}

/** Waits for the program's file dialog of this title and gives it the keyboard. */
async function focusFileDialog(title: string): Promise<void> {
  for (const until = Date.now() + patience; !keyboardTo(title) && Date.now() < until; ) await pause(100);
  assert.ok(dialogOpen(title), `the "${title}" dialog opened`);
}

/** Gives the keyboard to the open dialog of this title; false when none is open (or it closed meanwhile). */
function keyboardTo(title: string): boolean {
  try {
    execFileSync("xdotool", ["windowfocus", "--sync", windowId(titled(title))], { stdio: "pipe" });
    return true;
  } catch {
    return false;
  }
}

/**
 * Answers the dialog by `answer` (keys typed into it) until it closes. Each try gives the dialog the
 * keyboard again, so that no key reaches the program's window behind it, and types the whole answer
 * again: a loaded machine may let the chooser take a key before it is ready (a location it still
 * checks, a completion it inserts late). Each try waits longer than the last for the dialog to close.
 */
async function answerUntilClosed(title: string, answer: () => Promise<void>): Promise<void> {
  const until = Date.now() + patience;
  for (let tries = 1; Date.now() < until && keyboardTo(title); tries++) {
    await answer();
    for (const closing = Date.now() + 3000 * tries; dialogOpen(title) && Date.now() < closing; ) await pause(100);
  }
  assert.ok(!dialogOpen(title), `the "${title}" dialog closed`);
}

/**
 * Answers the program's own file dialog with a path, as a user types one: in an open dialog in its
 * location field, in a save dialog in place of the name it proposes.
 */
export async function answerFileDialog(title: string, path: string, kind: "open" | "folder" | "save" = "open"): Promise<void> {
  await focusFileDialog(title);
  await answerUntilClosed(title, async () => {
    execFileSync("xdotool", ["key", kind === "save" ? "ctrl+a" : "ctrl+l"]);
    if (kind !== "save") execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "25", path]);
    if (kind === "folder") {
      // The entry completes a folder's name with a selected "/", which would open the folder
      // instead of choosing it; Open (Alt+O) then takes the folder named.
      await pause(300);
      execFileSync("xdotool", ["key", "Delete", "alt+o"]);
    } else {
      execFileSync("xdotool", ["key", "Return"]);
    }
  });
}

/** Cancels the program's own file dialog by Escape. */
export async function cancelFileDialog(title: string): Promise<void> {
  await focusFileDialog(title);
  await answerUntilClosed(title, async () => void execFileSync("xdotool", ["key", "Escape"]));
}
