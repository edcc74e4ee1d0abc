// The counted lines of the import screens, each count with its noun through countText so that one
// entry reads "1 transaction", never "1 transactions"; what a result page says once its import was
// undone; and what the error card says failed.

import { countText, groupDigits } from "../kit/countText";
import type { ImportPreview, PreviewAccount } from "./importPreview";
import { type NameCounts, namesText } from "./namesToAdd";
import { previewTotals, selectedCount } from "./previewEdits";
import type { StageAccount, StageSummary } from "./staging";

export const importUndoneText = "This import was undone: nothing of it is left in the books.";

/** Under an account of the preview: its entries and how many of them are ticked. */
export function previewAccountLine(account: PreviewAccount): string {
  const investments = account.inv.length > 0 ? `, ${groupDigits(account.inv.length)} investment` : "";
  return `${countText(account.txns.length, "transaction", "transactions")}${investments} · ${groupDigits(selectedCount(account))} selected`;
}

/** The preview's footer: the ticked entries and the likely duplicates, or for a file of lists alone what they add (the view says `nothingNew` in its place when that is nothing). */
export function previewFootText(preview: ImportPreview): string {
  if (preview.accounts.length === 0) return `${namesText(preview.names)} will be added`;
  const { selected, updated, duplicates } = previewTotals(preview);
  const changes = updated > 0 ? ` · ${countText(updated, "changed entry", "changed entries")} updated` : "";
  return `${countText(selected, "item", "items")} will be imported${changes} · ${countText(duplicates, "likely duplicate", "likely duplicates")} skipped`;
}

/** What failed on the import view: reading the file or download chosen, or writing its import. */
export type FailedStep = "read" | "import";

/** The import view's error card: a file that was read and then failed to import says so, not that it could not be read; a bank download's words stand alone. */
export function importErrorText(error: string, failed: FailedStep, file: { download?: boolean } | null): string {
  if (!file || file.download) return error;
  return `${failed === "import" ? "Could not import" : "Could not read file"}: ${error}`;
}

/** What the import view says while a chosen file is read and its preview made. */
export const readingFileText = "Reading the file…";

/** What an import's screen says while its entries are written. */
export const importingText = "Importing…";

/** What the import view says while a file's preview is read, before it shows: how many of its accounts are compared with the books. */
export function previewProgressText(done: number, total: number): string {
  const where = total > 1 ? `: ${groupDigits(done)} of ${countText(total, "account", "accounts")}` : "";
  return `Comparing with the books${where}…`;
}

/** The preview's footer while it is read again for the targets just chosen (or for books changed under it). */
export const previewReadingText = "Reading the preview again…";

/** Asked before the bank's figures are given to reconciled transactions (or to what a transfer's other side makes reconciled). */
export function reconciledChangesQuestion(reconciled: number): string {
  return reconciled === 1
    ? "1 transaction the bank changed is reconciled. Change it anyway?"
    : `${groupDigits(reconciled)} transactions the bank changed are reconciled. Change them anyway?`;
}

/**
 * In the balance check, after the difference: what the bank changed in transactions left as booked
 * explains of it (`count` of them, their sum in `amount`), and what the rest (none when nothing is
 * left) usually means.
 */
export function balanceGapText(explained: { count: number; amount: string }, rest: string | null): string {
  const parts: string[] = [];
  if (explained.count > 0) parts.push(`Of that, ${explained.amount} is what the bank changed in ${countText(explained.count, "transaction", "transactions")} left as booked.`);
  if (rest !== null) {
    parts.push(explained.count > 0 ? `The rest, ${rest}, usually means the opening balance or older transactions are missing.` : "Usually the opening balance or older transactions are missing.");
  }
  return parts.join(" ");
}

/** The result of a file of lists alone. */
export function namesAddedText(names: NameCounts): string {
  return `${namesText(names)} added.`;
}

export function holdingsMatchText(securities: number): string {
  return `✓ Share balances match the file (${countText(securities, "security", "securities")}).`;
}

export function holdingsDifferText(differing: number): string {
  return `${countText(differing, "security differs", "securities differ")} from the share balances in the file (often because the download did not go back far enough).`;
}

/** The large QIF screen's footer: the included rows and the likely duplicates. */
export function stagedFootText(included: number, duplicates: number): string {
  return `${groupDigits(included)} will be imported · ${countText(duplicates, "likely duplicate", "likely duplicates")}`;
}

export function stagedFileLine(summary: StageSummary, checkedMs: number): string {
  return `${countText(summary.total, "transaction", "transactions")} · checked in ${groupDigits(checkedMs)} ms`;
}

export function stagedAccountLine(account: StageAccount): string {
  const target = account.existing_id !== null ? "existing account" : `new ${account.ty} account`;
  return `${account.name}: ${countText(account.rows, "row", "rows")} → ${target}`;
}

export function importedNotice(transactions: number): string {
  return `Imported ${countText(transactions, "transaction", "transactions")}`;
}
