// The sidebar's account list as rows of fixed heights (a group's heading, then its accounts), and
// which of them to draw: those in view plus a few on each side, so a file of any number of accounts
// draws a few dozen buttons and redraws at once after an import.

import type { SidebarFigures, SidebarAccount } from "./sidebarGroups";

/** Pixels, as the stylesheet draws them: a heading with its margins, an account's button. */
export const headingHeight = 31;
export const accountHeight = 26;
/** Pixels drawn past each edge of the view, so a quick scroll shows no gap. */
const overscan = 260;

export type SidebarRow = { kind: "heading"; heading: string; total: number } | { kind: "account"; entry: SidebarAccount };

export interface SidebarRows {
  rows: SidebarRow[];
  /** Each row's top in pixels from the list's top. */
  tops: number[];
  height: number;
}

export function sidebarRows(groups: SidebarFigures["groups"]): SidebarRows {
  const rows: SidebarRow[] = [];
  const tops: number[] = [];
  let height = 0;
  const add = (row: SidebarRow, rowHeight: number) => {
    rows.push(row);
    tops.push(height);
    height += rowHeight;
  };
  for (const group of groups) {
    add({ kind: "heading", heading: group.heading, total: group.total }, headingHeight);
    for (const entry of group.accounts) add({ kind: "account", entry }, accountHeight);
  }
  return { rows, tops, height };
}

/** The first row whose bottom lies below `y`. */
function rowAt({ tops, rows }: SidebarRows, y: number): number {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (tops[mid] + (rows[mid].kind === "heading" ? headingHeight : accountHeight) <= y) low = mid + 1;
    else high = mid;
  }
  return low;
}

/**
 * The rows to draw, in order, for a view `height` pixels high scrolled to `top`; `keep` (the
 * account that has the focus) is drawn wherever it is, so scrolling never takes the focus away.
 */
export function rowsToDraw(list: SidebarRows, top: number, height: number, keep?: number): number[] {
  const first = rowAt(list, top - overscan);
  const end = Math.min(list.rows.length, rowAt(list, top + height + overscan) + 1);
  const drawn: number[] = [];
  if (keep !== undefined && keep < first && keep >= 0) drawn.push(keep);
  for (let i = first; i < end; i++) drawn.push(i);
  if (keep !== undefined && keep >= end && keep < list.rows.length) drawn.push(keep);
  return drawn;
}

/** The next account's row from row `from` in `step`'s direction; undefined past either end. */
export function nextAccountRow({ rows }: SidebarRows, from: number, step: 1 | -1): number | undefined {
  for (let i = from + step; i >= 0 && i < rows.length; i += step) if (rows[i].kind === "account") return i;
  return undefined;
}
