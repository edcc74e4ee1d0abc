// The preview draws the accounts of a file a page at a time: a file of thousands of accounts would
// otherwise draw a card, a target list and a table for each at once and hold the page for seconds.

import { groupDigits } from "../kit/countText";

export const accountsPerPage = 20;

/** The accounts [first, end) of page `page` (from 0) of `count`, and the pages there are. A page past the last shows the last. */
export function accountPage(count: number, page: number): { page: number; pages: number; first: number; end: number } {
  const pages = Math.max(1, Math.ceil(count / accountsPerPage));
  const shown = Math.min(Math.max(0, page), pages - 1);
  const first = shown * accountsPerPage;
  return { page: shown, pages, first, end: Math.min(count, first + accountsPerPage) };
}

/** What the pager says: the accounts on the page and how many there are. */
export function accountPageText(count: number, first: number, end: number): string {
  return `Accounts ${groupDigits(first + 1)}–${groupDigits(end)} of ${groupDigits(count)}`;
}
