// What the person chose in a preview, kept beside it: the ticks they set and the name, type and
// currency of each new account. A preview read again (another target for one account, a currency,
// books that changed under it) is classified afresh, and then takes these back, so that a choice
// in one card never undoes one made in another. A tick goes back only on a row that is still what
// it was when it was set (the same entry with the same status); the others are counted, so that
// the view can say what it reset.

import type { AccountType } from "../core/accounts";
import { countText } from "../kit/countText";
import type { EntryStatus, ImportPreview, PreviewItem } from "./importPreview";
import type { EntryKind } from "./previewEdits";

export interface NewAccountChoice {
  name?: string;
  type?: AccountType;
  currency?: string;
}

interface Tick {
  include: boolean;
  /** The row's status when the tick was set. */
  status: EntryStatus;
}

export interface PreviewChoices {
  /** By account of the file. */
  newAccounts: readonly NewAccountChoice[];
  /** By account, kind and index of the row. */
  ticks: ReadonlyMap<string, Tick>;
}

export const noChoices: PreviewChoices = { newAccounts: [], ticks: new Map() };

const tickKey = (account: number, kind: EntryKind, index: number) => `${account}|${kind}|${index}`;

export function choseTick(choices: PreviewChoices, account: number, kind: EntryKind, index: number, tick: Tick): PreviewChoices {
  return { ...choices, ticks: new Map(choices.ticks).set(tickKey(account, kind, index), tick) };
}

export function choseNewAccount(choices: PreviewChoices, account: number, fields: NewAccountChoice): PreviewChoices {
  const newAccounts = [...choices.newAccounts];
  newAccounts[account] = { ...newAccounts[account], ...fields };
  return { ...choices, newAccounts };
}

/** The currency chosen for each account of the file that goes to a new account. */
export const chosenCurrencies = (choices: PreviewChoices): (string | undefined)[] => choices.newAccounts.map((c) => c?.currency);

/** The preview with the person's choices taken back, and how many of their ticks were on rows that changed. */
export function withChoices(preview: ImportPreview, choices: PreviewChoices): { preview: ImportPreview; reset: number } {
  let reset = 0;
  const accounts = preview.accounts.map((account, i) => {
    const rows = <T>(kind: EntryKind, items: PreviewItem<T>[]) =>
      items.map((row, index) => {
        const tick = choices.ticks.get(tickKey(i, kind, index));
        if (!tick || tick.include === row.include) return row;
        if (tick.status !== row.status) {
          reset++;
          return row;
        }
        return { ...row, include: tick.include };
      });
    const { name, type } = account.targetId === undefined ? (choices.newAccounts[i] ?? {}) : {};
    return { ...account, ...(name !== undefined && { name }), ...(type !== undefined && { type }), txns: rows("txns", account.txns), inv: rows("inv", account.inv) };
  });
  return { preview: { ...preview, accounts }, reset };
}

/** What the view says when a preview read again could not keep every tick. */
export const ticksResetNotice = (reset: number) =>
  `${countText(reset, "row you ticked or unticked has", "rows you ticked or unticked have")} another status now, so ${reset === 1 ? "it is" : "they are"} ticked as the preview proposes: check ${reset === 1 ? "it" : "them"} before you import.`;
