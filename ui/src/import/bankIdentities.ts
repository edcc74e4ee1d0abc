// The bank accounts an account of the books receives, as the imports see them. An account that
// takes a file's or download's account keeps that bank account's identifier, whether the import
// made it or a person chose it, so that the next file or download finds it again. A bank download
// names its account by connection key and the bank's account id, which is unique only within its
// connection: two banks both number an account "1". The key can change under one connection (a
// failed version probe answers in the older form, naming the bank's organisation), so an account id
// held under another key names the same bank account only where that key is this connection in the
// other form: of the same bank, and neither key a connection of its own beside the other, in the
// download or in the books.

import { type ExternalIdRow, listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { nocase } from "../core/nocase";
import { heldBankConnections } from "./bankConnections";
import type { ImportPreview } from "./importPreview";
import { pushTo } from "./listMap";
import { downloadIdPrefix } from "./bankIds";
import { type BankConnection, fileAccountName, type ParsedAccount, type ParsedImport } from "./parsedImport";

/** Whether the identifier an account of the books holds names the file account's bank account. */
export type SameBankAccount = (held: string, source: ParsedAccount) => boolean;

/** The connection key of a download's identifier for the account id; undefined when it is no such identifier. */
function connectionKey(externalId: string, accountId: string): string | undefined {
  const end = `:${accountId}`;
  if (!externalId.startsWith(downloadIdPrefix) || !externalId.endsWith(end) || externalId.length < downloadIdPrefix.length + end.length) return undefined;
  return externalId.slice(downloadIdPrefix.length, externalId.length - end.length);
}

/**
 * The rule for the file or download `parsed` against the identifiers the books hold: the same
 * identifier, or for a download the same account id under the key its connection has in the
 * other form.
 */
export async function bankAccountRule(db: Db, parsed: ParsedImport, held: readonly ExternalIdRow[]): Promise<SameBankAccount> {
  if (parsed.format !== "bank-sync") return (id, source) => id === source.externalId;
  const connections = await heldBankConnections(db);
  const downloaded = new Set(parsed.accounts.flatMap((a) => (a.connection ? [a.connection.key] : [])));
  // The keys each bank's account id comes under: another bank's account of that id tells nothing.
  const idOfBank = (accountId: string, { bank }: BankConnection) => `${nocase(bank)}|${accountId}`;
  const keysOfId = new Map<string, Set<string>>();
  for (const { bankAccountId, connection } of parsed.accounts) {
    if (bankAccountId === undefined || !connection) continue;
    const id = idOfBank(bankAccountId, connection);
    keysOfId.set(id, (keysOfId.get(id) ?? new Set()).add(connection.key));
  }
  // Two keys that one account of the books receives ids under are one connection seen in both forms.
  const receives = new Map<number, string[]>();
  for (const row of held) pushTo(receives, row.account_id, row.external_id);
  const under = (key: string) => (id: string) => id.startsWith(`${downloadIdPrefix}${key}:`);
  const heldUnder = (key: string) => held.some((row) => under(key)(row.external_id));
  const oneConnection = (a: string, b: string) => [...receives.values()].some((ids) => ids.some(under(a)) && ids.some(under(b)));
  return (id, source) => {
    if (id === source.externalId) return true;
    const { bankAccountId, connection } = source;
    if (bankAccountId === undefined || !connection || !connection.bank) return false;
    const key = connectionKey(id, bankAccountId);
    const other = key === undefined ? undefined : connections.get(key);
    if (key === undefined || key === connection.key || !other) return false;
    const otherForm = other.byOrganisation !== connection.byOrganisation && nocase(other.bank) === nocase(connection.bank);
    const apartInDownload = downloaded.has(key) || (keysOfId.get(idOfBank(bankAccountId, connection))?.size ?? 0) > 1;
    const apartInBooks = heldUnder(connection.key) && !oneConnection(key, connection.key);
    return otherForm && !apartInDownload && !apartInBooks;
  };
}

/**
 * Asked before an import gives a chosen account a bank account beside another it receives already
 * (two bank accounts' entries would then share it); null when there is nothing to ask.
 */
export async function otherBankAccountQuestion(db: Db, preview: ImportPreview): Promise<string | null> {
  // What each target receives: from the books, then from the accounts of the file before it.
  const held = await listExternalIds(db);
  const sameBankAccount = await bankAccountRule(db, preview.parsed, held);
  const receives = new Map<number, string[]>();
  for (const row of held) pushTo(receives, row.account_id, row.external_id);
  const lines = preview.accounts.flatMap(({ source, targetId, name }) => {
    if (targetId === undefined || !source.externalId) return [];
    const before = [...(receives.get(targetId) ?? [])];
    pushTo(receives, targetId, source.externalId);
    if (before.length === 0 || before.some((id) => sameBankAccount(id, source))) return [];
    return [`“${name}” already receives the downloads or files of another bank account, and would receive those of ${fileAccountName(source)} too.`];
  });
  return lines.length === 0 ? null : `${lines.join("\n")}\nImport anyway? (Cancel to choose another target.)`;
}
