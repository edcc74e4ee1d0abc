// What the register's filter looks for, by the name keys of the texts (core/nameKey): the options of
// the full search, from the names the frame holds, and the test by which the loaded rows are
// narrowed at once while that search runs, so that the rows shown while typing are those it answers.

import { formatAmount } from "../core/money";
import { nameKey } from "../core/nameKey";
import type { RegisterRow } from "../core/register";
import type { SearchOptions } from "../core/registerSearch";
import { categoryCellText, investmentCellText, splitCellText, type SplitText } from "./categoryText";

// The search finds the words the Category cell shows.
const splitWord = nameKey(splitCellText);
const investmentWord = nameKey(investmentCellText);

/** The search's options for the key of a filter text. */
export function filterOptions(wanted: string, catPath: ReadonlyMap<number, string>, acctName: ReadonlyMap<number, string>): SearchOptions {
  return {
    catIds: [...catPath].filter(([, path]) => nameKey(path).includes(wanted)).map(([id]) => id),
    acctIds: [...acctName].filter(([, name]) => nameKey(`[${name}]`).includes(wanted)).map(([id]) => id),
    splitWord: splitWord.includes(wanted),
    investmentWord: investmentWord.includes(wanted),
  };
}

/** Whether a loaded row shows the key of a filter text in one of its cells. */
export function rowShows(row: RegisterRow, wanted: string, textOf: SplitText, currency: string): boolean {
  return [row.payee, row.memo, row.tags, row.num, categoryCellText(row, textOf), formatAmount(Math.abs(row.amount), currency)].some((field) =>
    nameKey(field ?? "").includes(wanted),
  );
}
