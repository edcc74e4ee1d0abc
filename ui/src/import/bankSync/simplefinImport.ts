// A SimpleFIN download as a parsed import of format "bank-sync": one checking account per service
// account, its posted transactions (pending ones never), and the service's messages as warnings.
// Every text of the service is made plain before it is kept. A transaction that cannot be read is
// skipped with a warning; an account whose balance cannot be read fails the whole download.
//
// Amounts are decimal text only ("-4.99", "12345"): "0x1F", "1e3" or " Infinity" are no amounts.

import { isDateText } from "../../core/dates";
import { toMinor } from "../../core/money";
import { newParsedImport, type ParsedAccount, type ParsedImport, type ParsedTxn } from "../parsedImport";
import { errorMessage } from "../../core/errorMessage";
import { cleanServiceText } from "../../platform/cleanServiceText";
import { isJsonObject } from "../../platform/jsonObject";
import type { SimplefinAccount, SimplefinAccountSet, SimplefinTransaction } from "../../platform/simplefinAccounts";

const decimalText = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;
const unixSeconds = /^-?\d+$/;
const isoCode = /^[A-Z]{3}$/;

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
  const minor = text === "" ? 0 : text !== null && decimalText.test(text) ? toMinor(Number(text), currency) : NaN;
  if (!Number.isSafeInteger(minor)) throw new Error(`bad amount ${shown(amount)}`);
  return minor;
}

/** The service's messages: version 2's errlist, else version 1's errors. */
function serviceWarnings(set: SimplefinAccountSet): string[] {
  const versionTwo = (item: unknown) => {
    const { msg, code } = record<{ msg?: unknown; code?: unknown }>(item);
    return cleanServiceText(msg) || cleanServiceText(code);
  };
  const texts = set.errlist !== undefined ? list(set.errlist).map(versionTwo) : list(set.errors).map(cleanServiceText);
  return texts.filter(Boolean);
}

/** Zero, empty and missing times are no time. */
const timeGiven = (value: unknown) => value !== undefined && value !== null && value !== "" && value !== 0 && value !== "0";

function bankTxn(txn: SimplefinTransaction, account: SimplefinAccount, currency: string): ParsedTxn {
  const time = [txn.posted, txn.transacted_at, account["balance-date"]].find(timeGiven);
  const entry: ParsedTxn = { date: unixToDate(time), amount: simplefinAmount(txn.amount, currency) };
  const payee = cleanServiceText(txn.payee);
  const description = cleanServiceText(txn.description);
  const memo = cleanServiceText(txn.memo) || (payee && description !== payee ? description : "");
  if (payee || description) entry.payee = payee || description;
  if (memo) entry.memo = memo;
  if (given(txn.id)) entry.fitid = `sfin:${given(txn.id)}`;
  return entry;
}

function bankAccount(account: SimplefinAccount, connections: ReadonlyMap<string, string>, warnings: string[]): ParsedAccount {
  const org = record<{ domain?: unknown; name?: unknown }>(account.org);
  const connection = given(account.conn_id) || given(org.domain) || given(org.name);
  const institution = cleanServiceText(account.conn_name) || connections.get(given(account.conn_id)) || cleanServiceText(org.name);
  const name = cleanServiceText(institution ? `${institution} – ${given(account.name)}` : given(account.name));
  const code = typeof account.currency === "string" && isoCode.test(account.currency) ? account.currency : undefined;
  if (!code) warnings.push(`${name}: custom currency ${cleanServiceText(account.currency)} imported without a currency code`);
  const digits = code ?? "USD";
  const parsed: ParsedAccount = {
    name,
    type: "checking",
    ...(code ? { currency: code } : {}),
    externalId: `sfin:${connection}:${given(account.id)}`,
    txns: [],
    inv: [],
    balance: { amount: simplefinAmount(account.balance, digits), date: unixToDate(account["balance-date"]) },
  };
  for (const item of list(account.transactions)) {
    const txn = record<SimplefinTransaction>(item);
    if (txn.pending === true) continue;
    try {
      parsed.txns.push(bankTxn(txn, account, digits));
    } catch (failure) {
      warnings.push(`${name}: skipped transaction ${cleanServiceText(txn.id)} (${errorMessage(failure)})`);
    }
  }
  return parsed;
}

export function simplefinToParsedImport(set: SimplefinAccountSet): ParsedImport {
  const parsed = newParsedImport("bank-sync");
  parsed.warnings.push(...serviceWarnings(set));
  const connections = new Map<string, string>();
  for (const item of list(set.connections)) {
    const { conn_id, name } = record<{ conn_id?: unknown; name?: unknown }>(item);
    connections.set(given(conn_id), cleanServiceText(name));
  }
  for (const item of list(set.accounts)) parsed.accounts.push(bankAccount(record<SimplefinAccount>(item), connections, parsed.warnings));
  return parsed;
}
