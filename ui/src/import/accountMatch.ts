// Where each account of a file or download goes when nobody chose: the account of the books that
// receives its bank account (its identifier, or for a download its account id under the key its
// connection has in the other form), else the account of its name that receives no other bank
// account. Where the bank account's identifiers lead to several accounts, the one that holds most
// of the download's bank ids among them; entry ids are numbered per bank account, so only the
// accounts that receive this one count. Only an account that fits it (its currency, investment or
// not) is ever proposed. The books are indexed once for the whole file, so that a download of many
// accounts is matched in proportion to them.

import { type AccountRow, listAccounts } from "../core/accounts";
import { type ExternalIdRow, listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { nocase } from "../core/nocase";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { bankAccountRule, type SameBankAccount } from "./bankIdentities";
import { fileAccountName, type ParsedAccount, type ParsedImport } from "./parsedImport";
import { pushTo } from "./listMap";
import { fitsTarget } from "./targetFit";

/** Bank ids of a download's account looked up among the booked ones: enough to tell its account. */
const bankIdsAsked = 500;

/** What the matching knows of the books: their accounts, and who receives which bank account. */
interface Books {
  byId: ReadonlyMap<number, AccountRow>;
  /** Each account's place in the list. */
  place: ReadonlyMap<number, number>;
  /** The accounts of each name, lower-cased, in list order. */
  byName: ReadonlyMap<string, AccountRow[]>;
  held: readonly ExternalIdRow[];
  /** The account that receives each external id. */
  receiver: ReadonlyMap<string, number>;
  /** The accounts that receive any bank account. */
  receivers: ReadonlySet<number>;
}

function readBooks(accounts: readonly AccountRow[], held: readonly ExternalIdRow[]): Books {
  const byName = new Map<string, AccountRow[]>();
  for (const a of accounts) pushTo(byName, a.name.toLowerCase(), a);
  return {
    byId: new Map(accounts.map((a) => [a.id, a])),
    place: new Map(accounts.map((a, i) => [a.id, i])),
    byName,
    held,
    receiver: new Map(held.map((row) => [row.external_id, row.account_id])),
    receivers: new Set(held.map((row) => row.account_id)),
  };
}

/** The fitting accounts that receive the file account's bank account: the one of its identifier, else those of the same bank account under another key. */
function byIdentity(source: ParsedAccount, books: Books, same: SameBankAccount): AccountRow[] {
  const fits = (a: AccountRow | undefined): a is AccountRow => a !== undefined && fitsTarget(source, a);
  const exact = source.externalId === undefined ? undefined : books.receiver.get(source.externalId);
  if (exact !== undefined) return [books.byId.get(exact)].filter(fits);
  const holders = new Set(books.held.filter((row) => same(row.external_id, source)).map((row) => row.account_id));
  return [...holders]
    .map((id) => books.byId.get(id))
    .filter(fits)
    .sort((a, b) => books.place.get(a.id)! - books.place.get(b.id)!);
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

/** The fitting account of the file account's name (in any case), unless it receives another bank account. */
function byName(source: ParsedAccount, books: Books): AccountRow | undefined {
  const receivesOther = (a: AccountRow) => !!source.externalId && books.receivers.has(a.id);
  return books.byName.get(fileAccountName(source).toLowerCase())?.find((a) => fitsTarget(source, a) && !receivesOther(a));
}

/** One optional existing account per parsed account. */
export async function matchImportAccounts(db: Db, parsed: ParsedImport): Promise<(number | null)[]> {
  const held = await listExternalIds(db);
  const books = readBooks(await listAccounts(db), held);
  const same = await bankAccountRule(db, parsed, held);
  const matched: (number | null)[] = [];
  for (const source of parsed.accounts) {
    const holders = byIdentity(source, books, same);
    const found = holders.length === 0 ? byName(source, books) : holders.length === 1 ? holders[0] : await byBookedEntries(db, source, holders);
    matched.push(found?.id ?? null);
  }
  return matched;
}

/** The first account of each name, as the books compare names: a look-up by name. */
export function accountNamed(accounts: readonly AccountRow[]): (name: string) => AccountRow | undefined {
  const named = new Map<string, AccountRow>();
  for (const a of accounts) if (!named.has(nocase(a.name))) named.set(nocase(a.name), a);
  return (name) => named.get(nocase(name));
}

/**
 * The name the preview proposes for a new account: the file's, unless an account of the books that
 * cannot take it holds that name; then followed by what tells them apart, its currency or its type.
 */
export function newAccountName(source: ParsedAccount, taken: (name: string) => AccountRow | undefined): string {
  const name = fileAccountName(source);
  const holder = taken(name);
  if (!holder || fitsTarget(source, holder)) return name;
  const apart = source.currency && source.currency !== holder.currency ? source.currency : accountTypeLabel(source.type ?? "checking");
  const named = `${name} (${apart})`;
  return taken(named) ? name : named;
}
