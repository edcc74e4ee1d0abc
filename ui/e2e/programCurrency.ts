// The base currency chosen in the real program (WebKitGTK under Xvfb) on an empty file, by keys and
// by the mouse, on the welcome page and on the settings page, at both window sizes: every choice
// takes effect, a code chosen again after another one included. The page is read through the
// engine's remote inspector; keys and clicks go to the window through xdotool, as a user's would.
// With a screenshot folder, each page is written there at each size.
// Usage: tsx --experimental-websocket e2e/programCurrency.ts <inspector port> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { patience, pause } from "./pageSteps";
import { windowId, windowsNamed } from "./programWindow";
import { inspectPageWhenReady } from "./webInspector";

const port = Number(process.argv[2]);
const shots = process.argv[3];
if (!port) throw new Error("usage: programCurrency.ts <inspector port> [screenshot folder]");

const page = await inspectPageWhenReady(port);
const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8", timeout: patience });
const visibleWindows = () => windowsNamed(".*");
const program = windowId();

/** Waits until the page script answers true, up to `patience`. */
async function until(what: string, script: string, ...args: unknown[]): Promise<void> {
  for (const end = Date.now() + patience; !(await page.run<boolean>(script, ...args)); await pause(50)) {
    assert.ok(Date.now() < end, `${what} did not happen`);
  }
}

const symbols: Record<string, string> = { USD: "$", EUR: "€", GBP: "£" };

/** The picker shows the code and the net worth is written in it: the choice took effect. */
async function baseIs(select: string, code: string, how: string): Promise<void> {
  await until(
    `${code} chosen by ${how}`,
    `(select, code, symbol) => document.querySelector(select)?.value === code && document.querySelector(".sidebar .networth").textContent.includes(symbol)`,
    select,
    code,
    symbols[code],
  );
}

async function byKeys(select: string, keys: [string, string][]): Promise<void> {
  await page.run(`(select) => document.querySelector(select).focus()`, select);
  for (const [key, code] of keys) {
    // A key within a second of the last one would go on typing a longer code.
    await pause(1100);
    xdotool("key", key);
    await baseIs(select, code, `the key ${key}`);
  }
}

/** A window's place and size on the screen. */
function geometry(id: string): Record<"X" | "Y" | "WIDTH" | "HEIGHT", number> {
  const shell = xdotool("getwindowgeometry", "--shell", id);
  const read = (name: string) => Number(new RegExp(`^${name}=(-?\\d+)$`, "m").exec(shell)![1]);
  return { X: read("X"), Y: read("Y"), WIDTH: read("WIDTH"), HEIGHT: read("HEIGHT") };
}

/** Opens the picker with a click and clicks the second entry of its menu, the first code after the shown one. */
async function secondByMouse(select: string, code: string): Promise<void> {
  const box = await page.run<{ x: number; y: number; width: number; height: number }>(
    `(select) => document.querySelector(select).getBoundingClientRect().toJSON()`,
    select,
  );
  const window = geometry(program);
  const before = new Set(visibleWindows());
  xdotool("mousemove", String(window.X + box.x + box.width / 2), String(window.Y + box.y + box.height / 2), "click", "1");
  let menu: string | undefined;
  for (const end = Date.now() + patience; !menu; await pause(100)) {
    assert.ok(Date.now() < end, "the picker's menu did not open");
    menu = visibleWindows().find((id) => !before.has(id) && geometry(id).HEIGHT > 100);
  }
  const { X, Y, WIDTH } = geometry(menu);
  // An entry is a little lower than the picker's box: the second one's middle lies about one and a
  // third box heights below the menu's top.
  xdotool("mousemove", String(X + WIDTH / 2), String(Y + box.height * 1.35), "click", "1");
  await baseIs(select, code, "the mouse");
}

async function resize(width: number, height: number): Promise<void> {
  xdotool("windowsize", program, String(width), String(height));
  await until(`a window ${width} wide`, `(width) => innerWidth === width`, width);
}

async function shot(name: string): Promise<void> {
  if (!shots) return;
  await pause(300);
  execFileSync("import", ["-window", program, `${shots}/${name}.png`]);
}

// EUR and USD in turn: the code chosen again stands where the previous choice stood in the list.
const againAndAgain: [string, string][] = [
  ["e", "EUR"],
  ["u", "USD"],
  ["g", "GBP"],
  ["u", "USD"],
  ["e", "EUR"],
  ["u", "USD"],
];

/** Every choice on the page's picker at each window size, the page's screenshot after each. */
async function chooseOn(name: string, select: string, sizes: number[][]): Promise<void> {
  for (const [width, height] of sizes) {
    await resize(width, height);
    await byKeys(select, againAndAgain);
    await secondByMouse(select, "EUR");
    await secondByMouse(select, "USD");
    await shot(`${name}-${width}`);
  }
}

// Without a window manager the keys go to the window that has the X focus.
xdotool("windowfocus", "--sync", program);
await until("the welcome page", `() => document.querySelector(".welcome select") !== null`);
await chooseOn("welcome", ".welcome select", [[1360, 900], [960, 600]]);
await page.run(`() => [...document.querySelectorAll(".sidebar .views button")].find((b) => b.textContent === "Settings").click()`);
await chooseOn("settings", 'select[aria-label="Base currency"]', [[960, 600], [1360, 900]]);
page.close();
console.log("program currency journey: done");
