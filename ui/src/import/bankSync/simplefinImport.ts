// A SimpleFIN download as a parsed import of format "bank-sync": one checking account per service
// account, its posted transactions (pending ones never), and the service's messages as warnings.
// Every text of the service is made plain before it is kept. A transaction that cannot be read is
// skipped with a warning; an account whose balance cannot be read fails the whole download.
// An account kept in points or miles (a currency that is no ISO code) is left out with a warning:
// the books would count it as money in the totals, and no exchange rate could say what it is worth.
// A transaction without a posted time is still pending, whatever its pending flag says; a flag
// sent as text ("true") or as 1 is read as the service meant it. An ISO code is read whatever
// its letters' case and the blanks round it ("usd", " EUR ").
//
// Amounts are decimal text only ("-4.99", "12345"): "0x1F", "1e3" or " Infinity" are no amounts.

import { isDateText } from "../../core/dates";
import { currencyDigits, dropsDigits, toMinor } from "../../core/money";
import { readPlainDecimal } from "../../core/plainDecimal";
import { downloadIdPrefix } from "../bankIds";
import { balanceName, doubtfulAmountWarning, entryName } from "../importAmount";
import { newParsedImport, type ParsedAccount, type ParsedImport, type ParsedTxn } from "../parsedImport";
import { ensureTellableApart, namedApart } from "./twinAccounts";
import { errorMessage } from "../../core/errorMessage";
import { BankSyncError } from "../../platform/bankSyncError";
import { cleanServiceText } from "../../platform/cleanServiceText";
import { isJsonObject } from "../../platform/jsonObject";
import type { SimplefinAccount, SimplefinAccountSet, SimplefinTransaction } from "../../platform/simplefinAccounts";

const unixSeconds = /^-?\d+$/;
const isoCode = /^[A-Z]{3}$/;
const trueWords = new Set(["true", "yes", "1"]);

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const record = <T extends object>(value: unknown): T => (isJsonObject(value) ? (value as T) : ({} as T));
const given = (value: unknown): string => (value === undefined || value === null ? "" : String(value));

/** How a value the service sent shows in a message: as plain text, "(missing)" when there is none. */
function shown(value: unknown): string {
  return (typeof value === "string" ? cleanServiceText(value) : cleanServiceText(JSON.stringify(value) ?? "")) || "(missing)";
}

/** The UTC calendar date of unix seconds (a number or its decimal text). */
export function unixToDate(seconds: unknown): string {
  const value = typeof seconds === "number" || (typeof seconds === "string" && unixSeconds.test(seconds)) ? Number(seconds) : NaN;
  const date = new Date(value * 1000);
  // A time outside the years 0000-9999 (milliseconds sent as seconds, say) writes no date text.
  const text = Number.isNaN(date.getTime()) ? "" : date.toISOString().slice(0, 10);
  if (!isDateText(text)) throw new Error(`bad date ${shown(seconds)}`);
  return text;
}

/** Minor units of a decimal amount in the currency's digits; an empty text is 0. */
export function simplefinAmount(amount: unknown, currency: string): number {
  const text = typeof amount === "string" ? amount.trim() : typeof amount === "number" ? String(amount) : null;
  const minor = text === "" ? 0 : text !== null ? toMinor(readPlainDecimal(text), currency) : NaN;
  if (!Number.isSafeInteger(minor)) throw new Error(`bad amount ${shown(amount)}`);
  return minor;
}

/** The service's messages: version 2's errlist, else version 1's errors. */
function serviceWarnings(set: SimplefinAccountSet): string[] {
  const versionTwo = (item: unknown) => {
    const { msg, message, code } = record<{ msg?: unknown; message?: unknown; code?: unknown }>(item);
    return cleanServiceText(msg) || cleanServiceText(message) || cleanServiceText(code);
  };
  const texts = set.errlist !== undefined ? list(set.errlist).map(versionTwo) : list(set.errors).map(cleanServiceText);
  return texts.filter(Boolean);
}

/** A posted time of zero, empty or missing: the transaction is still pending. */
const timeGiven = (value: unknown) => value !== undefined && value !== null && value !== "" && value !== 0 && value !== "0";

const missing = (value: unknown) => value === undefined || value === null;

/** One of an account's balance fields; a missing or unreadable one fails the download, naming the account and the field. */
function balanceField<T>(account: string, field: string, value: unknown, read: (value: unknown) => T): T {
  if (missing(value)) throw new BankSyncError(`SimpleFIN sent no ${field} for ${account}.`);
  try {
    return read(value);
  } catch (failure) {
    throw new BankSyncError(`SimpleFIN sent an unreadable ${field} for ${account} (${errorMessage(failure)}).`);
  }
}

/** The account's currency as an ISO code in capitals, or null when it is none (points or miles, say). */
function isoCurrency(currency: unknown): string | null {
  const code = typeof currency === "string" ? currency.trim().toUpperCase() : "";
  return isoCode.test(code) ? code : null;
}

/** A pending flag of true, or of a text or number that says true. */
function flaggedPending(pending: unknown): boolean {
  return pending === true || pending === 1 || (typeof pending === "string" && trueWords.has(pending.trim().toLowerCase()));
}

/** Why an account whose currency is no ISO code is left out of the download; names the account an earlier download made for it. */
function notMoney(account: SimplefinAccount, name: string, held: string | undefined): string {
  const currency = cleanServiceText(account.currency);
  const why = currency
    ? `${name}: left out: its currency ${currency} is not money (points or miles, say), and the books keep money only.`
    : `${name}: left out: SimpleFIN sent no currency for it.`;
  return held === undefined
    ? why
    : `${why} The account “${held}” that an earlier download made for it counts its balance as money: delete it to take it out of your totals.`;
}

/** The warning for an amount of the account with more decimals than its currency keeps, naming the entry; none for any other. */
function roundedAmount(account: string, text: unknown, minor: number, entry: string, currency: string): string[] {
  const written = given(text).trim();
  if (!dropsDigits(written, currencyDigits(currency))) return [];
  return [`${account}: ${doubtfulAmountWarning(written, { minor, looseCommas: false, rounded: true }, entry, currency)}`];
}

function bankTxn(txn: SimplefinTransaction, currency: string, account: string, warnings: string[]): ParsedTxn {
  const entry: ParsedTxn = { date: unixToDate(txn.posted), amount: simplefinAmount(txn.amount, currency) };
  const payee = cleanServiceText(txn.payee);
  const description = cleanServiceText(txn.description);
  const memo = cleanServiceText(txn.memo) || (payee && description !== payee ? description : "");
  if (payee || description) entry.payee = payee || description;
  if (memo) entry.memo = memo;
  if (given(txn.id)) entry.fitid = `${downloadIdPrefix}${given(txn.id)}`;
  warnings.push(...roundedAmount(account, txn.amount, entry.amount, entryName(entry.date, entry.payee), currency));
  return entry;
}

/** The account as the books would take it, or null when it is left out (with the warning that says why, also kept in `leftOut`). */
function bankAccount(
  account: SimplefinAccount,
  connections: ReadonlyMap<string, string>,
  held: ReadonlyMap<string, string>,
  warnings: string[],
  leftOut: string[],
): ParsedAccount | null {
  const org = record<{ domain?: unknown; name?: unknown }>(account.org);
  const connection = given(account.conn_id) || given(org.domain) || given(org.name);
  const institution = cleanServiceText(account.conn_name) || connections.get(given(account.conn_id)) || cleanServiceText(org.name);
  const name = cleanServiceText(institution ? `${institution} – ${given(account.name)}` : given(account.name));
  const externalId = `sfin:${connection}:${given(account.id)}`;
  const currency = isoCurrency(account.currency);
  if (currency === null) {
    const why = notMoney(account, name, held.get(externalId));
    warnings.push(why);
    leftOut.push(why);
    return null;
  }
  const parsed: ParsedAccount = {
    name,
    type: "checking",
    currency,
    externalId,
    bankAccountId: given(account.id),
    connection: { key: connection, bank: institution, byOrganisation: !given(account.conn_id) },
    txns: [],
    inv: [],
    balance: {
      amount: balanceField(name, "balance", account.balance, (value) => simplefinAmount(value, currency)),
      date: balanceField(name, "balance date", account["balance-date"], unixToDate),
    },
  };
  const { amount, date } = parsed.balance!;
  warnings.push(...roundedAmount(name, account.balance, amount, balanceName(date), currency));
  for (const item of list(account.transactions)) {
    const txn = record<SimplefinTransaction>(item);
    if (flaggedPending(txn.pending) || !timeGiven(txn.posted)) continue;
    try {
      parsed.txns.push(bankTxn(txn, currency, name, warnings));
    } catch (failure) {
      warnings.push(`${name}: skipped transaction ${cleanServiceText(txn.id)} (${errorMessage(failure)})`);
    }
  }
  return parsed;
}

/** The download as a parsed import; `held` names the books' accounts by external id, for the warnings. */
export function simplefinToParsedImport(set: SimplefinAccountSet, held: ReadonlyMap<string, string> = new Map()): ParsedImport {
  const parsed = newParsedImport("bank-sync");
  parsed.warnings.push(...serviceWarnings(set));
  const connections = new Map<string, string>();
  for (const item of list(set.connections)) {
    const { conn_id, name } = record<{ conn_id?: unknown; name?: unknown }>(item);
    connections.set(given(conn_id), cleanServiceText(name));
  }
  const leftOut: string[] = [];
  for (const item of list(set.accounts)) {
    const account = bankAccount(record<SimplefinAccount>(item), connections, held, parsed.warnings, leftOut);
    if (account) parsed.accounts.push(account);
  }
  ensureTellableApart(parsed.accounts);
  parsed.accounts = namedApart(parsed.accounts);
  return leftOut.length > 0 ? { ...parsed, leftOut } : parsed;
}
