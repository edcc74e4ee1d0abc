// Where each account of a file or download goes when nobody chose: the account of the books that
// receives its bank account (its identifier, or for a download its account id under the key its
// connection has in the other form), else the account of its name that receives no other bank
// account. Where the bank account's identifiers lead to several accounts, the one that holds most
// of the download's bank ids among them; entry ids are numbered per bank account, so only the
// accounts that receive this one count. Only an account that fits it (its currency, investment or
// not) is ever proposed.

import { type AccountRow, listAccounts } from "../core/accounts";
import { type ExternalIdRow, listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { nameKey } from "../core/nameKey";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { bankAccountRule, type SameBankAccount } from "./bankIdentities";
import { fileAccountName, type ParsedAccount, type ParsedImport } from "./parsedImport";
import { fitsTarget } from "./targetFit";

/** Bank ids of a download's account looked up among the booked ones: enough to tell its account. */
const bankIdsAsked = 500;

/** The fitting accounts that receive the file account's bank account: the one of its identifier, else those of the same bank account under another key. */
function byIdentity(source: ParsedAccount, fitting: readonly AccountRow[], held: readonly ExternalIdRow[], same: SameBankAccount): AccountRow[] {
  const exact = held.find((row) => row.external_id === source.externalId);
  if (exact) return fitting.filter((a) => a.id === exact.account_id);
  const holders = new Set(held.filter((row) => same(row.external_id, source)).map((row) => row.account_id));
  return fitting.filter((a) => holders.has(a.id));
}

/** Of the accounts that receive the download's bank account, the one that holds more of its bank ids than any other. */
async function byBookedEntries(db: Db, source: ParsedAccount, holders: readonly AccountRow[]): Promise<AccountRow | undefined> {
  const fitids = source.txns.flatMap((t) => (t.fitid ? [t.fitid] : [])).slice(0, bankIdsAsked);
  if (fitids.length === 0) return undefined;
  const counts = await db.query<{ account_id: number; n: number }>(
    "SELECT account_id, COUNT(*) AS n FROM transactions WHERE fitid IN (SELECT value FROM json_each(?)) AND account_id IN (SELECT value FROM json_each(?)) GROUP BY account_id ORDER BY n DESC",
    [JSON.stringify(fitids), JSON.stringify(holders.map((a) => a.id))],
  );
  const [first, second] = counts;
  return first && first.n !== second?.n ? holders.find((a) => a.id === first.account_id) : undefined;
}

/** The first stored account of the file account's name (as the books compare names), unless it receives another bank account. */
function byName(source: ParsedAccount, fitting: readonly AccountRow[], held: readonly ExternalIdRow[]): AccountRow | undefined {
  const name = nameKey(fileAccountName(source));
  const receivesOther = (a: AccountRow) => !!source.externalId && held.some((row) => row.account_id === a.id);
  return fitting.filter((a) => nameKey(a.name) === name && !receivesOther(a)).sort((a, b) => a.id - b.id)[0];
}

/** One optional existing account per parsed account. */
export async function matchImportAccounts(db: Db, parsed: ParsedImport): Promise<(number | null)[]> {
  const accounts = await listAccounts(db);
  const held = await listExternalIds(db);
  const same = await bankAccountRule(db, parsed, held);
  const matched: (number | null)[] = [];
  for (const source of parsed.accounts) {
    const fitting = accounts.filter((a) => fitsTarget(source, a));
    const holders = byIdentity(source, fitting, held, same);
    const found = holders.length === 0 ? byName(source, fitting, held) : holders.length === 1 ? holders[0] : await byBookedEntries(db, source, holders);
    matched.push(found?.id ?? null);
  }
  return matched;
}

/**
 * The name the preview proposes for a new account: the file's, unless an account of the books that
 * cannot take it holds that name; then followed by what tells them apart, its currency or its type.
 */
export function newAccountName(source: ParsedAccount, accounts: readonly AccountRow[]): string {
  // Made in the form names are stored in, as it names the account in the fingerprints too.
  const name = fileAccountName(source).normalize("NFC");
  const taken = (text: string) => accounts.find((a) => nameKey(a.name) === nameKey(text));
  const holder = taken(name);
  if (!holder || fitsTarget(source, holder)) return name;
  const apart = source.currency && source.currency !== holder.currency ? source.currency : accountTypeLabel(source.type ?? "checking");
  const named = `${name} (${apart})`;
  return taken(named) ? name : named;
}
