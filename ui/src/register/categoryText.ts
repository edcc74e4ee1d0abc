// The register's words for where a transaction's money went: a split's own text and the text of
// the Category cell of a whole row.

import { useCallback } from "preact/hooks";
import type { RegisterRow, SplitRow } from "../core/register";
import { useApp } from "../kit/appContext";

/** Where a split's money went. */
type SplitTarget = Pick<SplitRow, "transfer_account_id" | "category_id">;

export type SplitText = (split: SplitTarget) => string;

export const splitCellText = "— Split —";
export const investmentCellText = "Investment";

function splitText(split: SplitTarget, acctName: ReadonlyMap<number, string>, catPath: ReadonlyMap<number, string>): string {
  if (split.transfer_account_id !== null) return `[${acctName.get(split.transfer_account_id) ?? "?"}]`;
  if (split.category_id !== null) return catPath.get(split.category_id) ?? "";
  return "";
}

/** The text of a split, from the frame's account and category names. */
export function useCategoryText(): SplitText {
  const app = useApp();
  const acctName = app?.acctName ?? new Map<number, string>();
  const catPath = app?.catPath ?? new Map<number, string>();
  return useCallback((split: SplitTarget) => splitText(split, acctName, catPath), [acctName, catPath]);
}

export function categoryCellText(row: RegisterRow, textOf: SplitText): string {
  if (row.splits.length > 1) return splitCellText;
  const first = row.splits[0];
  if (!first) return "";
  if (row.inv_id !== null && first.category_id === null) return first.memo || investmentCellText;
  return textOf(first);
}
