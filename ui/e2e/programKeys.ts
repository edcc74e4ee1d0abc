// The keyboard in the real program (WebKitGTK under Xvfb) on the prepared file, at 1360×900 and at
// 960×600: keys are typed through the X server, as a user types them, and the page is read through
// the engine's remote inspector. The loan's "Schedule payment…" dialog, opened by Enter, has the
// focus in its first field, keeps Tab and Shift+Tab inside, closes on Escape with the focus back
// on its button, and schedules the payment by Enter (then shows that bill); Escape closes the File menu; Enter on the
// budget's period box adds the budget typed. With a folder, screenshots are written there.
// Usage: tsx --experimental-websocket e2e/programKeys.ts <inspector port> [screenshot folder]

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { eventually } from "./pageSteps";
import { inspectPageWhenReady } from "./webInspector";

const port = Number(process.argv[2]);
const shots = process.argv[3];
if (!port) throw new Error("usage: programKeys.ts <inspector port> [screenshot folder]");

const page = await inspectPageWhenReady(port);
const run = <T = void>(body: string, ...args: unknown[]) => page.run<T>(`async (...args) => { ${body} }`, ...args);
const find = `const find = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text));`;
const press = (selector: string, text: string) => run(`${find} find(args[0], args[1]).click()`, selector, text);
const focusOn = (selector: string, text: string) => run(`${find} find(args[0], args[1]).focus()`, selector, text);
const shown = (selector: string, text = "") =>
  eventually(() => run<boolean>(`${find} return find(args[0], args[1]) !== undefined`, selector, text), true, `${selector} ${text} shown`);
/** The control with the focus, by its accessible label or text, marked when it lies inside a dialog. */
const focused = () =>
  run<string>(`const e = document.activeElement; const dialog = e.closest("[role=dialog]");
    return (dialog && dialog !== e ? "in dialog: " : "") + (e.getAttribute("aria-label") ?? e.textContent.trim());`);
/** Sets a field's text as typing would, for the page to read on its next input event. */
const fill = (label: string, text: string) =>
  run(`const field = document.querySelector(\`[aria-label="\${args[0]}"]\`); field.value = args[1]; field.dispatchEvent(new Event("input", { bubbles: true }));`, label, text);

const windowId = () => execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Bramloft$"], { encoding: "utf8" }).trim().split("\n")[0];
const keys = (...names: string[]) => execFileSync("xdotool", ["key", "--delay", "60", ...names]);
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function shot(name: string, width: number): Promise<void> {
  if (!shots) return;
  await pause(300);
  execFileSync("import", ["-window", windowId(), `${shots}/${name}-${width}.png`]);
}

const bills = () => run<number>(`return [...document.querySelectorAll(".bills-table tbody tr td:nth-child(2)")].filter((td) => td.textContent === "Home Mortgage").length`);

await shown(".sidebar .brand");
for (const [index, [width, height]] of [[1360, 900], [960, 600]].entries()) {
  const window = windowId();
  execFileSync("xdotool", ["windowsize", window, String(width), String(height)]);
  await eventually(() => run<number>(`return innerWidth`), width);
  execFileSync("xdotool", ["windowfocus", "--sync", window]);

  // The loan's payment dialog, opened by Enter on its button.
  await press(".sidebar nav.accounts button", "Home Mortgage");
  await shown(".register .rows .grid.row");
  await press(".register button", "Amortization…");
  await shown(".loan button", "Schedule payment…");
  await focusOn(".loan button", "Schedule payment…");
  keys("Return");
  await eventually(focused, "in dialog: Pay from");
  await shot("loan-payment-keys", width);
  const controls = await run<number>(`return document.querySelector("[role=dialog]").querySelectorAll("button, input, select, textarea, a[href]").length`);
  for (const key of ["Tab", "shift+Tab"]) {
    for (let i = 0; i <= controls; i++) {
      keys(key);
      assert.match(await focused(), /^in dialog: /, `${key} ${i + 1} of ${controls + 1} stays in the dialog at ${width}`);
    }
  }
  keys("Escape");
  await eventually(() => run<boolean>(`return document.querySelector("[role=dialog]") === null`), true, "Escape closes the dialog");
  await eventually(focused, "Schedule payment…");
  keys("Return");
  await eventually(focused, "in dialog: Pay from");
  keys("Return");
  await shown(".bills .bills-table");
  // Asked again, the dialog's main button shows the bill scheduled the first time instead of adding a second.
  await eventually(bills, 1, index === 0 ? "the payment scheduled by Enter" : "the bill shown by Enter");

  // Escape closes the File menu with the focus on its button.
  await run(`document.querySelector('[aria-label="File menu"]').focus()`);
  keys("Return");
  await shown("[role=menu]");
  keys("Escape");
  await eventually(() => run<boolean>(`return document.querySelector("[role=menu]") === null`), true, "Escape closes the File menu");
  assert.equal(await focused(), "File menu");

  // Enter on the budget's period box adds the budget typed.
  await press(".sidebar .views button", "Budget");
  await shown(".budgets .add-budget");
  const amount = String(60 + index);
  await fill("Budget category", "Food:Dining");
  await fill("Budget amount", amount);
  await run(`document.querySelector('[aria-label="Budget period"]').focus()`);
  keys("Return");
  await eventually(() => run<string | null>(`return document.querySelector('[aria-label="Budget for Food:Dining"]')?.value ?? null`), `${amount}.00`);
  await shot("budget-enter-keys", width);
}
page.close();
console.log("program keys: the loan's payment dialog kept the keyboard and scheduled by Enter; Escape closed the File menu; Enter added a budget");
