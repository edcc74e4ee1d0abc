// The interface benchmark: drives the drawn interface of the desktop program as a user would (clicks,
// keys, typing), waits frame by frame for each result to be painted, and reports how long screens
// take to open (up to their figures drawn), the register to scroll, its filter to narrow and clear,
// a row to open and save, and that save to be undone and redone.
// A chunk of its own, loaded only when the host asks for it; its report ends the program. The
// screens measured are the register and every view the sidebar offers, so a view registered later
// is measured without a change here.

import { errorMessage } from "../../core/errorMessage";
import { offeredViewButtons } from "../../kit/frameViews";
import { loadsInFlight } from "../../kit/loadsInFlight";
import { overscanRows, rowHeight } from "../../kit/visibleRange";
import { perfMark } from "../../platform/perfMarks";
import { sendBenchReport } from "./benchReport";
import { oneDecimal, percentileSummary, type PercentileSummary } from "./percentileSummary";
import { searchWords } from "./searchWords";

const defaultTimeoutMs = 30_000;
const longTimeoutMs = 60_000;
const scrollsPerCount = 20;
const editsPerCount = 2;

/** What is being done, for the time-out message. */
let phase = "";

const all = <E extends Element>(selector: string) => [...document.querySelectorAll<E>(selector)];
const list = () => document.querySelector<HTMLElement>(".register .rows");
const rows = () => all<HTMLElement>(".register .rows > .grid.row");
const editingRows = () => all<HTMLElement>(".register .rows .editing");
const selectedRow = () => document.querySelector<HTMLElement>(".register .rows > .grid.row.sel");
const hasRows = () => rows().length > 0;
const hasHeading = () => document.querySelector("main .page h1") !== null;
const isFull = (full: boolean) => list()?.getAttribute("data-full") === (full ? "1" : "0");
const firstAccountButton = () => document.querySelector<HTMLButtonElement>(".sidebar nav.accounts button") ?? undefined;
const viewButton = (label: string) =>
  all<HTMLButtonElement>(".sidebar nav.views button").find((b) => b.textContent?.startsWith(label));

/**
 * Waits for the next animation frame; gives the clock as that frame's callbacks run, so after the
 * frame before it was drawn. Not the frame's own timestamp: a frame may be stamped before the action
 * it is to measure began, and that reading would make a figure a frame too small, even below zero.
 */
export function nextFrame(): Promise<number> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
}

function timeoutMessage(): string {
  const editing = editingRows().map((e) => e.className).join("|");
  const selected = all(".register .rows > .grid.row.sel").length;
  return `ui-bench timeout at ${phase}; sel=${selected} editing=${editing} rows=${rows().length} active=${document.activeElement?.tagName}`;
}

/**
 * Checks once a frame until the condition holds, then waits one more frame, the one after the frame
 * that drew the result, and gives the clock then: never earlier than a reading taken before the call.
 */
export async function waitForUi(condition: () => boolean, timeoutMs = defaultTimeoutMs): Promise<number> {
  const start = performance.now();
  while (!condition()) {
    if (performance.now() - start > timeoutMs) throw new Error(timeoutMessage());
    await nextFrame();
  }
  return nextFrame();
}

/** Types as a user would: the input's own value setter, then a bubbling "input" event. */
function type(input: HTMLInputElement, text: string): void {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

function press(target: Element, key: string, ctrlKey = false): void {
  target.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey, bubbles: true }));
}

/**
 * Clicks, then gives the time from the click to the frame that shows the condition on the page the
 * click brought, its data loaded: the page shown before it (which may hold a heading too) must have
 * gone. The first check comes after the render the click queued, so a page drawn at once counts
 * from its own frame.
 */
async function timedClick(button: HTMLElement, shown: () => boolean): Promise<number> {
  const before = document.querySelector("main .page");
  const start = performance.now();
  button.click();
  await Promise.resolve();
  return (await waitForUi(() => !before?.isConnected && shown() && loadsInFlight() === 0)) - start;
}

function required<T>(value: T | null | undefined, what: string): T {
  if (value === null || value === undefined) throw new Error(`ui-bench: no ${what}`);
  return value;
}

interface Screen {
  name: string;
  button: () => HTMLButtonElement | undefined;
  shown: () => boolean;
}

/** The register, then every view the sidebar offers in its order; the portfolio view is named "portfolio". */
function screens(): Screen[] {
  const views = offeredViewButtons().map(({ label, target }) => ({
    name: target.name === "investments" ? "portfolio" : target.name,
    button: () => viewButton(label),
    shown: target.name === "reports" ? () => document.querySelector("main .page .scroll") !== null : hasHeading,
  }));
  return [{ name: "register", button: firstAccountButton, shown: hasRows }, ...views];
}

async function openScreens(count: number): Promise<Record<string, PercentileSummary>> {
  const offered = screens().filter((s) => s.button() !== undefined);
  const samples = new Map<string, number[]>(offered.map((s) => [s.name, []]));
  for (let i = 0; i < count; i++) {
    for (const screen of offered) {
      phase = `away-from-${screen.name}`;
      if (screen.name === "settings") {
        required(firstAccountButton(), "account button").click();
        await waitForUi(hasRows);
      } else {
        required(viewButton("Settings"), "Settings button").click();
        await waitForUi(() => hasHeading() && document.querySelector("main .register") === null);
      }
      phase = `open-${screen.name}`;
      samples.get(screen.name)?.push(await timedClick(required(screen.button(), `${screen.name} button`), screen.shown));
    }
  }
  return Object.fromEntries([...samples].map(([name, times]) => [name, percentileSummary(times)]));
}

async function scrollRegister(count: number): Promise<PercentileSummary> {
  phase = "scroll";
  const samples: number[] = [];
  for (let i = 0; i < count * scrollsPerCount; i++) {
    const rowList = required(list(), "row list");
    const target = Math.floor((((i * 7919) % 1000) / 1000) * (rowList.scrollHeight - rowList.clientHeight));
    const start = performance.now();
    rowList.scrollTop = target;
    const k = Math.floor(rowList.scrollTop / rowHeight);
    const spacerRows = () => ((rowList.firstElementChild as HTMLElement | null)?.offsetHeight ?? 0) / rowHeight;
    samples.push((await waitForUi(() => hasRows() && Math.abs(spacerRows() - Math.max(0, k - overscanRows)) <= 1)) - start);
  }
  return percentileSummary(samples);
}

interface FilterFigures {
  filter_complete_ms: PercentileSummary;
  filter_first_key_ms: PercentileSummary;
  filter_next_keys_ms: PercentileSummary;
  filter_clear_ms: PercentileSummary;
}

/** Types each word key by key; the complete search counts from its last key to all its rows drawn. */
async function filterRegister(count: number): Promise<FilterFigures> {
  const complete: number[] = [];
  const firstKey: number[] = [];
  const nextKeys: number[] = [];
  const clear: number[] = [];
  const words = searchWords(required(list(), "row list").textContent ?? "");
  for (let i = 0; i < count; i++) {
    const word = words[i % words.length].toLowerCase();
    const search = required(document.querySelector<HTMLInputElement>(".register .search"), "search input");
    let lastKey = 0;
    let prefix = "";
    const narrowed = () => {
      const drawn = rows();
      if (drawn.length === 0) return document.querySelector(".register .rows .empty") !== null;
      return drawn.every((row) => (row.textContent ?? "").toLowerCase().includes(prefix));
    };
    phase = "filter";
    for (let p = 1; p <= word.length; p++) {
      prefix = word.slice(0, p);
      lastKey = performance.now();
      type(search, prefix);
      if (p < word.length) (p === 1 ? firstKey : nextKeys).push((await waitForUi(narrowed)) - lastKey);
    }
    phase = "filter-complete";
    complete.push((await waitForUi(() => isFull(true) && narrowed(), longTimeoutMs)) - lastKey);
    phase = "filter-clear";
    const start = performance.now();
    type(search, "");
    clear.push((await waitForUi(() => isFull(false) && hasRows())) - start);
  }
  return {
    filter_complete_ms: percentileSummary(complete),
    filter_first_key_ms: percentileSummary(firstKey),
    filter_next_keys_ms: percentileSummary(nextKeys),
    filter_clear_ms: percentileSummary(clear),
  };
}

/**
 * A reconciled row asks the user before it changes, and a split row's amount is its splits' sum:
 * neither saves a typed amount unattended. The row at `index` when it can, else the nearest later
 * drawn row that can, else the nearest earlier one.
 */
function editableRowNear(index: number): number {
  const drawn = rows();
  const editable = (i: number) => drawn[i].querySelector(".clr.st-R, span.muted") === null;
  for (let i = index; i < drawn.length; i++) if (editable(i)) return i;
  for (let i = index - 1; i >= 0; i--) if (editable(i)) return i;
  throw new Error("ui-bench: no drawn row to edit (each is reconciled or split)");
}

interface EditFigures {
  edit_open_ms: PercentileSummary;
  edit_save_ms: PercentileSummary;
  undo_ms: PercentileSummary;
  redo_ms: PercentileSummary;
}

/** Presses the window's undo or redo key outside any field; gives the time to the frame that shows `done`. */
async function timedHistoryKey(key: "z" | "y", done: () => boolean): Promise<number> {
  const start = performance.now();
  press(document.body, key, true);
  return (await waitForUi(done)) - start;
}

/** Each edit is saved, undone and redone: the row shows its old text again, then the saved amount. */
async function editRows(count: number): Promise<EditFigures> {
  const open: number[] = [];
  const save: number[] = [];
  const undo: number[] = [];
  const redo: number[] = [];
  for (let y = 0; y < count * editsPerCount; y++) {
    phase = "edit";
    const rowList = required(list(), "row list");
    rowList.scrollTop = rowList.scrollHeight;
    await waitForUi(hasRows);
    for (let f = 0; f < 4; f++) await nextFrame();
    const g = editableRowNear(Math.max(0, rows().length - 15 - (y % 10)));
    // A click on the selected row opens it: the row saved last may be chosen again. The edit then
    // follows the selected row, not a place in the list, which a late read may redraw.
    if (!rows()[g].classList.contains("sel")) {
      rows()[g].click();
      await waitForUi(() => rows()[g]?.classList.contains("sel") ?? false);
    }
    const text = required(selectedRow(), "row to edit").textContent;
    const start = performance.now();
    required(selectedRow(), "row to edit").click();
    phase = "edit-open";
    const payment = () => document.querySelector<HTMLInputElement>('.register .rows .editing input[aria-label="Payment"]');
    open.push((await waitForUi(() => payment() !== null)) - start);
    const amount = `9${String(y % 100).padStart(2, "0")}.37`;
    const paymentInput = required(payment(), "Payment input");
    type(paymentInput, amount);
    type(required(document.querySelector<HTMLInputElement>('.register .rows .editing input[aria-label="Deposit"]'), "Deposit input"), "");
    type(paymentInput, amount);
    phase = "edit-save";
    const saveStart = performance.now();
    press(paymentInput, "Enter");
    const saved = () => editingRows().length === 0 && (selectedRow()?.textContent ?? "").includes(amount);
    save.push((await waitForUi(saved)) - saveStart);
    phase = "undo";
    undo.push(await timedHistoryKey("z", () => selectedRow()?.textContent === text));
    phase = "redo";
    redo.push(await timedHistoryKey("y", saved));
  }
  return {
    edit_open_ms: percentileSummary(open),
    edit_save_ms: percentileSummary(save),
    undo_ms: percentileSummary(undo),
    redo_ms: percentileSummary(redo),
  };
}

/** Runs the benchmark and sends its report, which ends the program; never rejects. */
export async function runUiBench(count = 10, filter = ""): Promise<void> {
  const report: Record<string, unknown> = {};
  try {
    report.app_open_to_register_ms = oneDecimal(await waitForUi(hasRows, longTimeoutMs));
    perfMark("ui_bench_start");
    if (filter === "") {
      report.screen_open_ms = await openScreens(count);
      phase = "register";
      required(firstAccountButton(), "account button").click();
      await waitForUi(hasRows);
      report.scroll_ms = await scrollRegister(count);
      Object.assign(report, await filterRegister(count));
    }
    (document.activeElement as HTMLElement | null)?.blur();
    await waitForUi(() => isFull(false) && hasRows());
    Object.assign(report, await editRows(count));
    perfMark("ui_bench_end");
  } catch (failure) {
    report.error = errorMessage(failure);
    report.partial = { ...report };
  }
  // The program ends with the report; a report that cannot be sent has nowhere else to go.
  await sendBenchReport("ui_bench", { ui_bench: report }).catch(() => undefined);
}
