// What the user changes in a preview without classifying it again: ticks, and the name and type of
// an account the import will create. Each edit answers a new preview; the one given is unchanged.
// Also the counts its footer shows and the targets a retargeted preview runs with.

import type { AccountType } from "../core/accounts";
import type { ImportPreview, PreviewAccount, PreviewItem } from "./importPreview";

export type EntryKind = "txns" | "inv";

export function setEntryIncluded(preview: ImportPreview, account: number, kind: EntryKind, index: number, include: boolean): ImportPreview {
  return editAccount(preview, account, (a) => ({ ...a, [kind]: a[kind].map((item, i) => (i === index ? { ...item, include } : item)) }));
}

export function setNewAccount(preview: ImportPreview, account: number, fields: { name?: string; type?: AccountType }): ImportPreview {
  return editAccount(preview, account, (a) => ({ ...a, ...fields }));
}

function editAccount(preview: ImportPreview, index: number, edit: (a: PreviewAccount) => PreviewAccount): ImportPreview {
  return { ...preview, accounts: preview.accounts.map((a, i) => (i === index ? edit(a) : a)) };
}

/** The target of every account (null: a new account). */
export function previewTargets(preview: ImportPreview): (number | null)[] {
  return preview.accounts.map((a) => a.targetId ?? null);
}

/** The targets of every account, the one at `index` replaced. */
export function retargeted(targets: readonly (number | null)[], index: number, targetId: number | null): (number | null)[] {
  return targets.map((id, i) => (i === index ? targetId : id));
}

export function selectedCount(account: PreviewAccount): number {
  return account.txns.filter((t) => t.include).length + account.inv.filter((t) => t.include).length;
}

/**
 * Of every account: the ticked entries to import, the ticked changes a bank made to booked
 * transactions, and the entries (bank and investment) that look like duplicates and are left unticked.
 */
export function previewTotals(preview: ImportPreview): { selected: number; updated: number; duplicates: number } {
  const looksDuplicate = (item: PreviewItem<unknown>) => !item.include && (item.status === "duplicate" || item.status === "possible");
  let selected = 0;
  let updated = 0;
  let duplicates = 0;
  for (const account of preview.accounts) {
    const changes = account.txns.filter((t) => t.include && t.status === "changed").length;
    selected += selectedCount(account) - changes;
    updated += changes;
    duplicates += account.txns.filter(looksDuplicate).length + account.inv.filter(looksDuplicate).length;
  }
  return { selected, updated, duplicates };
}

/** True when the preview's accounts hold no ticked entry: its Import would write nothing but an empty undo step. */
export function nothingTicked(preview: ImportPreview): boolean {
  return preview.accounts.length > 0 && preview.accounts.every((account) => selectedCount(account) === 0);
}
