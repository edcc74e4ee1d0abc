// Accounts of one download that share a name (two "Checking" accounts at one bank) would go into one
// account of the books: each gets the end of its account id after its name, as OFX files name
// their accounts by the last four characters of the number, or the whole id where those agree too,
// and its connection where the whole ids agree as well (two logins at one bank, each with an
// account "1"). Accounts that share their identifier too (those logins in the older form of answer,
// which names the bank and not the login) cannot be told apart at all: such a download is refused,
// never taken into one account.

import { nameKey } from "../../core/nameKey";
import { BankSyncError } from "../../platform/bankSyncError";
import { cleanServiceText } from "../../platform/cleanServiceText";
import type { ParsedAccount } from "../parsedImport";

const shownCharacters = 4;

/** The names, in the books' comparison, that more than one of the accounts has. */
function sharedNames(accounts: readonly ParsedAccount[]): Set<string> {
  const seen = new Set<string>();
  const shared = new Set<string>();
  for (const { name = "" } of accounts) (seen.has(nameKey(name)) ? shared : seen).add(nameKey(name));
  return shared;
}

const sharesName = (shared: Set<string>, { name = "" }: ParsedAccount) => shared.has(nameKey(name));

/** The account named by its name and the end of its account id (all of it when `length` is absent). */
function withId(account: ParsedAccount, length?: number): ParsedAccount {
  const id = cleanServiceText(account.bankAccountId);
  return { ...account, name: `${account.name} …${length === undefined ? id : id.slice(-length)}` };
}

/** The account named by its name, its whole account id and its connection. */
const withConnection = (account: ParsedAccount): ParsedAccount => {
  const named = withId(account);
  return { ...named, name: `${named.name} (${cleanServiceText(account.connection?.key)})` };
};

/** The accounts, those that share a name told apart by their account ids, then by their connections. */
export function namedApart(accounts: readonly ParsedAccount[]): ParsedAccount[] {
  const twins = sharedNames(accounts);
  const short = accounts.map((a) => (sharesName(twins, a) ? withId(a, shownCharacters) : a));
  const stillTwins = sharedNames(short);
  const whole = short.map((a, i) => (a !== accounts[i] && sharesName(stillTwins, a) ? withId(accounts[i]) : a));
  const lastTwins = sharedNames(whole);
  return whole.map((a, i) => (a !== short[i] && sharesName(lastTwins, a) ? withConnection(accounts[i]) : a));
}

/** Refuses the download when two of its accounts have one identifier. */
export function ensureTellableApart(accounts: readonly ParsedAccount[]): void {
  const seen = new Set<string>();
  for (const { externalId, bankAccountId, connection } of accounts) {
    if (externalId === undefined) continue;
    if (seen.has(externalId)) {
      const bank = connection?.bank || "one bank";
      throw new BankSyncError(
        `SimpleFIN listed two accounts of ${bank} under one id (${cleanServiceText(bankAccountId)}), as it does for two logins at one bank when its answer comes in the older form: this download cannot tell them apart, so nothing of it was taken. Download again.`,
      );
    }
    seen.add(externalId);
  }
}
