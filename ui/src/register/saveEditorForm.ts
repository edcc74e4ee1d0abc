// Writing the editor's form: every text is read strictly before anything is saved, so a date, an
// amount or an account name that cannot be read fails the whole change instead of saving a guess.

import type { AccountRow } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import type { Db } from "../core/db";
import { findNamed } from "../core/nameIndex";
import type { RegisterRow } from "../core/register";
import { splitEditedMemoTags, splitMemoTags } from "../core/tags";
import { saveTransaction, type SplitInput, type TxnInput } from "../core/transactions";
import { readAmount } from "../kit/readAmount";
import { readSaveDate, savedTotal, type EditorForm } from "./editorForm";

const bracketed = /^\[(.*)\]$/s;

/** The account a "[name]" category text names (trimmed, found as names are found), or undefined. */
export function transferTarget(text: string, accounts: readonly AccountRow[]): AccountRow | undefined {
  const inner = bracketed.exec(text.trim());
  return inner ? findNamed(accounts, inner[1], (a) => a.name) : undefined;
}

/** The memo and tags a memo field's text gives, typed afresh or edited from a stored memo; an empty memo is none. */
function typedMemo(text: string, stored: EditorSaveContext["storedMemo"]): { memo: string | null; tags: string[] } {
  const { memo, tags } = stored ? splitEditedMemoTags(text, stored.field, stored.memo ?? "") : splitMemoTags(text);
  return { memo: memo || null, tags };
}

/** A split as read from the form, its category still a path that the save finds or creates. */
interface ReadSplit {
  split: SplitInput;
  categoryPath: string;
}

/**
 * What a category text names: a transfer to "[account]", else a category path ("" for none). A
 * split naming its own account is stored with no other side, so only an opening balance, which is
 * written so on purpose, may name it. A transfer to an account of another currency takes the
 * amount typed for its other side, in that currency, with the sign opposite to the amount's; none
 * typed leaves it to the exchange rate.
 */
function readTarget(text: string, amount: number, memo: string | null, arrival: string, ctx: EditorSaveContext): ReadSplit {
  const trimmed = text.trim();
  const inner = bracketed.exec(trimmed);
  if (!inner) return { split: { amount, memo }, categoryPath: trimmed };
  const account = transferTarget(trimmed, ctx.accounts);
  if (!account) throw new Error(`No account named "${inner[1]}"`);
  if (account.id === ctx.accountId && !ctx.openingBalance) throw new Error("A transfer needs another account");
  const split: SplitInput = { transferAccountId: account.id, amount, memo };
  const arriving = account.currency !== ctx.currency ? Math.abs(readAmount(arrival, account.currency)) : 0;
  if (arriving !== 0) split.transferAmount = amount < 0 ? arriving : -arriving;
  return { split, categoryPath: "" };
}

export interface EditorSaveContext {
  accountId: number;
  /** The edited transaction; absent for the new row. */
  txnId?: number;
  /** The edited transaction is an opening balance: a split of it names its own account. */
  openingBalance?: boolean;
  currency: string;
  accounts: readonly AccountRow[];
  year: number;
  /**
   * The edited transaction's memo as stored and the memo field's text it was shown as. The field's
   * "#" words are the tag syntax, which a stored memo may hold as plain text ("Order #ABC") and a
   * tag name may break (a "," in it): a field left as shown writes the memo back as stored and
   * leaves the tags as they are; an edited one keeps the stored memo's words as memo text, a tag
   * typed among them taking only what was typed.
   */
  storedMemo?: { field: string; memo: string | null };
}

/** Whether a row is an opening balance, whose split names the row's own account. */
export function isOpeningBalance(row: RegisterRow): boolean {
  return row.splits.some((s) => s.transfer_account_id === row.account_id);
}

/** What a save of an edited row takes from the row as stored, beside the form it was first shown as. */
export function editedRow(row: RegisterRow, shown: EditorForm): Pick<EditorSaveContext, "txnId" | "openingBalance" | "storedMemo"> {
  return { txnId: row.id, openingBalance: isOpeningBalance(row), storedMemo: { field: shown.memo, memo: row.memo } };
}

/**
 * Reads the form as the transaction it saves, without writing anything: the splits' categories
 * are left out (the save finds or creates them by path). Fails with the message of the first
 * text that does not read.
 */
export function readEditorForm(form: EditorForm, ctx: EditorSaveContext): { txn: TxnInput; categoryPaths: string[] } {
  const date = readSaveDate(form.date, ctx.year);
  const read: ReadSplit[] = [];
  if (form.lines.length > 0) {
    for (const line of form.lines.filter((l) => l.category.trim() !== "" || l.amount.trim() !== "")) {
      read.push(readTarget(line.category, readAmount(line.amount, ctx.currency), line.memo.trim() || null, line.arrival, ctx));
    }
  } else {
    read.push(readTarget(form.category, savedTotal(form, ctx.currency), null, form.arrival, ctx));
  }
  if (read.length === 0) throw new Error("Add at least one split line");
  const { memo, tags } = ctx.storedMemo?.field === form.memo ? { memo: ctx.storedMemo.memo, tags: undefined } : typedMemo(form.memo, ctx.storedMemo);
  return {
    txn: {
      id: ctx.txnId,
      accountId: ctx.accountId,
      date,
      num: form.num === "" ? null : form.num,
      payee: form.payee,
      memo,
      status: form.status,
      splits: read.map((r) => r.split),
      tags,
    },
    categoryPaths: read.map((r) => r.categoryPath),
  };
}

/** Saves the form inside the open change `t`; answers the transaction's id and the date it saved. */
export async function saveEditorForm(t: Db, form: EditorForm, ctx: EditorSaveContext): Promise<{ id: number; date: string }> {
  const { txn, categoryPaths } = readEditorForm(form, ctx);
  for (const [i, path] of categoryPaths.entries()) {
    if (path !== "") txn.splits[i].categoryId = await ensureCategoryPath(t, path);
  }
  return { id: await saveTransaction(t, txn), date: txn.date };
}
