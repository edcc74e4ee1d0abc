// Where each account of a file or download goes when nobody chose: the account of the books that
// receives its bank account (its identifier, or for a download its account id under the key its
// connection has in the other form), else the account of its name (as names are found:
// core/nameIndex) that receives no other bank account. Where the bank account's identifiers lead to several accounts, the one that holds most
// of the download's bank ids among them; entry ids are numbered per bank account, so only the
// accounts that receive this one count. Only an account that fits it (its currency, investment or
// not) is ever proposed.

import { type AccountRow, listAccounts } from "../core/accounts";
import { type ExternalIdRow, listExternalIds } from "../core/accountExternalIds";
import type { Db } from "../core/db";
import { meantOf } from "../core/nameIndex";
import { nameKey } from "../core/nameKey";
import { accountTypeLabel } from "../kit/accountTypeLabel";
import { bankAccountRule, type SameBankAccount } from "./bankIdentities";
import { fileAccountName, type ParsedAccount, type ParsedImport } from "./parsedImport";
import { pushTo } from "./listMap";
import { fitsTarget } from "./targetFit";

/** Bank ids of a download's account looked up among the booked ones: enough to tell its account. */
const bankIdsAsked = 500;

/** The books' accounts and the bank accounts they receive, indexed so that each account of a file is matched in a few look-ups. */
class BooksAccounts {
  private readonly byId = new Map<number, AccountRow>();
  /** By name key, the first stored first. */
  private readonly named = new Map<string, AccountRow[]>();
  /** The first holder of each identifier. */
  private readonly byExternalId = new Map<string, ExternalIdRow>();
  private readonly receiving = new Set<number>();

  constructor(
    private readonly accounts: readonly AccountRow[],
    private readonly held: readonly ExternalIdRow[],
    private readonly same: SameBankAccount,
  ) {
    for (const a of accounts) this.byId.set(a.id, a);
    for (const a of [...accounts].sort((x, y) => x.id - y.id)) pushTo(this.named, nameKey(a.name), a);
    for (const row of held) {
      if (!this.byExternalId.has(row.external_id)) this.byExternalId.set(row.external_id, row);
      this.receiving.add(row.account_id);
    }
  }

  /** The fitting accounts that receive the file account's bank account: the one of its identifier, else those of the same bank account under another key. */
  byIdentity(source: ParsedAccount): AccountRow[] {
    // A file account without an identifier names no bank account.
    if (!source.externalId) return [];
    const exact = this.byExternalId.get(source.externalId);
    const fits = (a: AccountRow | undefined): a is AccountRow => a !== undefined && fitsTarget(source, a);
    if (exact) return [this.byId.get(exact.account_id)].filter(fits);
    const holders = new Set(this.held.filter((row) => this.same(row.external_id, source)).map((row) => row.account_id));
    return this.accounts.filter((a) => holders.has(a.id) && fitsTarget(source, a));
  }

  /** The fitting account the file account's name finds, of those that receive no other bank account. */
  byName(source: ParsedAccount): AccountRow | undefined {
    const name = fileAccountName(source);
    const fitting = (this.named.get(nameKey(name)) ?? []).filter((a) => fitsTarget(source, a) && !(source.externalId && this.receiving.has(a.id)));
    return meantOf(fitting, name, (a) => a.name);
  }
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

/** One optional existing account per parsed account. */
export async function matchImportAccounts(db: Db, parsed: ParsedImport): Promise<(number | null)[]> {
  const held = await listExternalIds(db);
  const books = new BooksAccounts(await listAccounts(db), held, await bankAccountRule(db, parsed, held));
  const matched: (number | null)[] = [];
  for (const source of parsed.accounts) {
    const holders = books.byIdentity(source);
    const found = holders.length === 0 ? books.byName(source) : holders.length === 1 ? holders[0] : await byBookedEntries(db, source, holders);
    matched.push(found?.id ?? null);
  }
  return matched;
}

/**
 * The name the preview proposes for a new account: the file's, unless an account of the books that
 * cannot take it holds that name; then followed by what tells them apart, its currency or its type.
 * `taken`: the books' account of a name, as the books compare names.
 */
export function newAccountName(source: ParsedAccount, taken: (name: string) => AccountRow | undefined): string {
  // Made in the form names are stored in, as it names the account in the fingerprints too.
  const name = fileAccountName(source).normalize("NFC");
  const holder = taken(name);
  if (!holder || fitsTarget(source, holder)) return name;
  const apart = source.currency && source.currency !== holder.currency ? source.currency : accountTypeLabel(source.type ?? "checking");
  const named = `${name} (${apart})`;
  return taken(named) ? name : named;
}
