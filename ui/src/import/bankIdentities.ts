// The bank accounts an account of the books receives, as the imports see them. An account that
// takes a file's or download's account keeps that bank account's identifier, whether the import
// made it or a person chose it, so that the next file or download finds it again. A bank download
// names its account by connection and account id; the connection key can change under it (a failed
// version probe answers in the older form), the account id does not.

import { listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import type { ImportPreview } from "./importPreview";
import { pushTo } from "./listMap";
import { fileAccountName, type ParsedAccount } from "./parsedImport";

/** The identifier a book account holds names the file account's bank account. */
export function sameBankAccount(held: string, source: ParsedAccount): boolean {
  if (held === source.externalId) return true;
  const { bankAccountId } = source;
  return bankAccountId !== undefined && held.startsWith("sfin:") && held.endsWith(`:${bankAccountId}`);
}

/**
 * Asked before an import gives a chosen account a bank account beside another it receives already
 * (two bank accounts' entries would then share it); null when there is nothing to ask.
 */
export async function otherBankAccountQuestion(db: Db, preview: ImportPreview): Promise<string | null> {
  // What each target receives: from the books, then from the accounts of the file before it.
  const receives = new Map<number, string[]>();
  for (const row of await listExternalIds(db)) pushTo(receives, row.account_id, row.external_id);
  const lines = preview.accounts.flatMap(({ source, targetId, name }) => {
    if (targetId === undefined || !source.externalId) return [];
    const before = [...(receives.get(targetId) ?? [])];
    pushTo(receives, targetId, source.externalId);
    if (before.length === 0 || before.some((held) => sameBankAccount(held, source))) return [];
    return [`“${name}” already receives the downloads or files of another bank account, and would receive those of ${fileAccountName(source)} too.`];
  });
  return lines.length === 0 ? null : `${lines.join("\n")}\nImport anyway? (Cancel to choose another target.)`;
}
