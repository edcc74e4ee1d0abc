// Writing the editor's form: every text is read strictly before anything is saved, so a date, an
// amount or an account name that cannot be read fails the whole change instead of saving a guess.

import type { AccountRow } from "../core/accounts";
import { ensureCategoryPath } from "../core/categories";
import type { Db } from "../core/db";
import { splitMemoTags } from "../core/tags";
import { saveTransaction, type SplitInput } from "../core/transactions";
import { readAmount } from "../kit/readAmount";
import { readSaveDate, savedTotal, type EditorForm } from "./editorForm";

type SplitTarget = Pick<SplitInput, "categoryId" | "transferAccountId">;

const bracketed = /^\[(.*)\]$/s;

/** The account a "[name]" category text names (trimmed, ignoring case), or undefined. */
export function transferTarget(text: string, accounts: readonly AccountRow[]): AccountRow | undefined {
  const inner = bracketed.exec(text.trim());
  if (!inner) return undefined;
  const name = inner[1].trim().toLowerCase();
  return accounts.find((a) => a.name.toLowerCase() === name);
}

async function resolveTarget(t: Db, text: string, accounts: readonly AccountRow[]): Promise<SplitTarget> {
  const trimmed = text.trim();
  const inner = bracketed.exec(trimmed);
  if (inner) {
    const account = transferTarget(trimmed, accounts);
    if (!account) throw new Error(`No account named "${inner[1]}"`);
    return { transferAccountId: account.id };
  }
  return trimmed === "" ? {} : { categoryId: await ensureCategoryPath(t, trimmed) };
}

export interface EditorSaveContext {
  accountId: number;
  /** The edited transaction; absent for the new row. */
  txnId?: number;
  currency: string;
  accounts: readonly AccountRow[];
  year: number;
}

/** Saves the form inside the open change `t`; answers the transaction's id and the date it saved. */
export async function saveEditorForm(t: Db, form: EditorForm, ctx: EditorSaveContext): Promise<{ id: number; date: string }> {
  const date = readSaveDate(form.date, ctx.year);
  const splits: SplitInput[] = [];
  if (form.lines.length > 0) {
    for (const line of form.lines.filter((l) => l.category.trim() !== "" || l.amount.trim() !== "")) {
      const amount = readAmount(line.amount, ctx.currency);
      splits.push({ ...(await resolveTarget(t, line.category, ctx.accounts)), memo: line.memo.trim() || null, amount });
    }
  } else {
    const total = savedTotal(form, ctx.currency);
    const split: SplitInput = { ...(await resolveTarget(t, form.category, ctx.accounts)), amount: total };
    const target = transferTarget(form.category, ctx.accounts);
    const arriving = target && target.currency !== ctx.currency ? readAmount(form.arrival, target.currency) : 0;
    if (arriving !== 0) split.transferAmount = total < 0 ? Math.abs(arriving) : -Math.abs(arriving);
    splits.push(split);
  }
  if (splits.length === 0) throw new Error("Add at least one split line");
  const { memo, tags } = splitMemoTags(form.memo);
  const id = await saveTransaction(t, {
    id: ctx.txnId,
    accountId: ctx.accountId,
    date,
    num: form.num === "" ? null : form.num,
    payee: form.payee,
    memo: memo || null,
    status: form.status,
    splits,
    tags,
  });
  return { id, date };
}
