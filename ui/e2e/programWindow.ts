// Test support: the real program's window under Xvfb, found by its title with xdotool: resized to a
// window size the page then has, and written to a screenshot.

import { execFileSync } from "node:child_process";
import type { InspectedPage } from "./webInspector";

/** The X window of the first visible window whose title matches the pattern. */
export function windowId(name = "^Bramloft$"): string {
  return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], { encoding: "utf8" }).trim().split("\n")[0];
}

/** Resizes the program's window and waits until its page is as wide. */
export async function resizeWindow(page: InspectedPage, width: number, height: number): Promise<void> {
  execFileSync("xdotool", ["windowsize", windowId(), String(width), String(height)]);
  await page.run(`(w) => new Promise((resolve) => { const look = () => (innerWidth === w ? resolve() : setTimeout(look, 50)); look(); })`, width);
}

/** Writes the program's window to a PNG file once what was drawn last has settled. */
export async function screenshot(file: string): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 300));
  execFileSync("import", ["-window", windowId(), file]);
}
