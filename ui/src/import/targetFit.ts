// Which account of the books can take an account of a file or download: one kept in the currency
// its amounts are in (a file that names none fits any), and of its kind: investment entries go
// only into an investment account, bank entries only into another kind. Amounts are never moved
// between currencies here: no rate is known that a person has seen.

import type { AccountRow, AccountType } from "../core/accounts";
import type { PreviewAccount } from "./importPreview";
import { holdsInvestments, type ParsedAccount } from "./parsedImport";

/** What of a target decides whether it fits: an account of the books, or the new account a preview proposes. */
export interface TargetFacts {
  name: string;
  type: AccountType;
  currency: string;
  /** The preview's new account, whose type the person chooses. */
  isNew?: boolean;
}

/** Why the target cannot take the file's account, in words; null when it can. */
export function targetRefusal(source: ParsedAccount, target: TargetFacts): string | null {
  // As the preview card heads it.
  const heading = source.name ?? "The account in the file";
  if (source.currency && source.currency !== target.currency) {
    return `${heading} is in ${source.currency} and “${target.name}” is kept in ${target.currency}: choose an account in ${source.currency}, or create a new one.`;
  }
  const investments = holdsInvestments(source);
  if (investments === (target.type === "investment")) return null;
  if (target.isNew) {
    return investments
      ? `${heading} holds investment entries: give the new account the type Investment.`
      : `${heading} holds bank entries: give the new account a type other than Investment.`;
  }
  return investments
    ? `${heading} holds investment entries and “${target.name}” is no investment account: choose an investment account, or create a new one.`
    : `${heading} holds bank entries and “${target.name}” is an investment account: choose another account, or create a new one.`;
}

export const fitsTarget = (source: ParsedAccount, target: TargetFacts): boolean => targetRefusal(source, target) === null;

/**
 * Why the preview's account cannot go where it is set to go (`chosen`, the books' account of its
 * target, else the new account it describes); null when it can.
 */
export function previewTargetRefusal(account: PreviewAccount, chosen: AccountRow | undefined): string | null {
  return targetRefusal(account.source, chosen ?? { name: account.name.trim(), type: account.type, currency: account.currency, isNew: true });
}
