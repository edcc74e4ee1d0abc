// A file that gives nothing to import: no entries, names or prices. The import view says so, with
// the reason where one is plain, in place of a preview whose Import would write nothing.

import { isBinaryText } from "./binaryText";
import type { FileFormat } from "./importFormat";
import type { ImportPreview } from "./importPreview";
import type { ParsedImport } from "./parsedImport";

export function givesNothing(parsed: ParsedImport): boolean {
  const { accounts, categories, securities, prices } = parsed;
  return categories.length === 0 && securities.length === 0 && prices.length === 0 && accounts.every((a) => a.txns.length === 0 && a.inv.length === 0);
}

/** What the view says in place of a preview when the parsed file gives nothing; empty when it gives something. */
export function nothingToImport(format: FileFormat, text: string, parsed: ParsedImport): string {
  return givesNothing(parsed) ? nothingFoundText(format, text, parsed.warnings) : "";
}

/** What the view shows for a file that gives nothing, with the reason where one is known. */
export function nothingFoundText(format: FileFormat, text: string, warnings: readonly string[] = []): string {
  return `No transactions were found in this file (${nothingFoundReason(format, text, warnings)}).`;
}

function nothingFoundReason(format: FileFormat, text: string, warnings: readonly string[]): string {
  if (text.trim() === "") return "it is empty";
  if (isBinaryText(text)) return "it is not a text file";
  if (warnings.length > 0) return `no entry could be read: ${warnings[0]}`;
  if (format === "ofx") return "it holds no bank, card or investment statement";
  if (format === "qif") return "it holds no QIF records";
  return "it holds no rows";
}

/**
 * For a file of lists alone whose every category and security the books already hold, or a bank
 * download without accounts (none sent, or every one left out, saying why): what the view says in
 * place of Import; else empty.
 */
export function nothingNew(preview: ImportPreview): string {
  const { accounts, names, parsed } = preview;
  const adds = names.categories + names.securities + names.prices > 0;
  if (accounts.length > 0 || adds) return "";
  return parsed.format === "bank-sync"
    ? `Nothing to import: ${noAccountsWhy(parsed.leftOut ?? [])}`
    : "Nothing to import: the books already hold every category and security this file lists.";
}

/** Why a bank download brings no account: the bank sent none, or every one it sent was left out, and why. */
function noAccountsWhy(leftOut: readonly string[]): string {
  if (leftOut.length === 0) return "SimpleFIN Bridge sent no accounts to import.";
  const which = leftOut.length === 1 ? "the one account SimpleFIN Bridge sent was" : `all ${leftOut.length} accounts SimpleFIN Bridge sent were`;
  return `${which} left out. ${leftOut.join(" ")}`;
}
