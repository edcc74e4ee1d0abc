// The register's full search: every transaction of the account whose payee, memo, num, amount text,
// categories, transfer accounts, split memos or tags contain the text, compared by their name keys
// (letter case folded alike in every script); the newest matches come back with their true running
// balances in the whole account.

import type { Db } from "./db";
import type { SqlParam } from "./dbDriver";
import { currencyDigits } from "./money";
import { beyondAsciiSql, nameKey, nameKeySql } from "./nameKey";
import { attachSplits, registerColumns, type RawRegisterRow, type RegisterRow } from "./register";

export interface SearchOptions {
  catIds?: readonly number[];
  acctIds?: readonly number[];
  splitWord?: boolean;
  investmentWord?: boolean;
  /** The account's currency, when the caller knows it: the search then reads it not again. */
  currency?: string;
}

export interface SearchResult {
  rows: RegisterRow[];
  total: number;
}

// The absolute amount as the register writes it, in the digits of the account's currency.
function amountText(digits: number): string {
  if (digits === 0) return "printf('%,d', abs(t.amount))";
  const unit = 10 ** digits;
  return `printf('%,d.%0${digits}d', abs(t.amount) / ${unit}, abs(t.amount) % ${unit})`;
}

/** The longest text the register searches for, in characters. */
export const searchLengthLimit = 1000;

/** What the register says of a longer search. */
export const searchTooLong = `A search can be at most ${searchLengthLimit.toLocaleString("en-US")} characters`;

// The host stops a LIKE pattern longer than this many bytes: one LIKE compares its pattern afresh
// at every place of a text, within one engine step.
const likePatternBytes = 256;

// Containment of the text's key (?2) in each field's key, ?9 being what each field is searched for.
// Where name_key() is the engine's own code, instr over the keys is the fastest. Else, in an ASCII
// field SQLite's LIKE folds exactly the letters that the key folds, without a call out of the engine
// for every field; only other fields are compared by their keys. A text whose pattern passes the
// host's bound is looked for by instr over the keys too, linear on the host.
interface Containment {
  test: (field: string) => string;
  needle: string;
}

function containment(q: string, nameKeyInEngine: boolean): Containment {
  if (nameKeyInEngine) return { test: (field) => `instr(name_key(${field}), ?9)`, needle: q };
  const pattern = `%${q.replace(/[\\%_]/g, "\\$&")}%`;
  if (new TextEncoder().encode(pattern).length > likePatternBytes) return { test: (field) => `instr(${nameKeySql(field)}, ?9)`, needle: q };
  return {
    test: (field) => `(CASE WHEN ${beyondAsciiSql(field)} THEN instr(name_key(${field}), ?2) ELSE ${field} LIKE ?9 ESCAPE '\\' END)`,
    needle: pattern,
  };
}

/** The ids of the account's matching transactions, as the first common table `m` of a search statement. */
function searchMatchSql(digits: number, contains: Containment["test"]): string {
  return [
    // The transactions are read in the table's order (`+` keeps the account's index out): the whole
    // file's splits are read anyway, and walking a large account's index fetches each row at random,
    // several times slower than the plain scan.
    "WITH m AS MATERIALIZED (SELECT t.id FROM transactions t WHERE +t.account_id = ?1 AND (",
    `t.payee_id IN (SELECT id FROM payees WHERE ${contains("name")})`,
    `OR ${contains("t.memo")} OR ${contains("t.num")}`,
    `OR (?8 AND instr(${amountText(digits)}, ?2))`,
    "OR (t.inl AND t.category_id IN (SELECT value FROM json_each(?3)))",
    "OR t.id IN (SELECT s.txn_id FROM splits s WHERE s.category_id IN (SELECT value FROM json_each(?3))",
    `OR s.transfer_account_id IN (SELECT value FROM json_each(?4)) OR ${contains("s.memo")})`,
    `OR t.id IN (SELECT x.txn_id FROM txn_tags x JOIN tags g ON g.id = x.tag_id WHERE ${contains("g.name")})`,
    "OR (?5 AND t.id IN (SELECT txn_id FROM splits GROUP BY txn_id HAVING COUNT(*) > 1))",
    "OR (?6 AND t.inv_id IS NOT NULL)))",
  ].join(" ");
}

// The newest matches (`page`); the balance after each is the cached balance less what comes later
// in the account: the whole later days, from one running sum over the day totals of the page's span
// interleaved with the page's rows, and the later rows of its own day. Summing days rather than
// rows keeps the window small; the span's rows are read once, by a plain aggregate.
function searchSql(digits: number, contains: Containment["test"]): string {
  return [
    `${searchMatchSql(digits, contains)},`,
    "page AS MATERIALIZED (SELECT t.id, t.date FROM transactions t WHERE t.id IN (SELECT id FROM m) ORDER BY t.date DESC, t.id DESC LIMIT ?7),",
    "days AS (SELECT date, 0 AS shown, 0 AS id, SUM(amount) AS amount FROM transactions",
    "WHERE account_id = ?1 AND date >= (SELECT MIN(date) FROM page) GROUP BY date),",
    "later AS (SELECT id, shown, SUM(amount) OVER (ORDER BY date DESC, shown DESC ROWS UNBOUNDED PRECEDING) AS days_later",
    "FROM (SELECT * FROM days UNION ALL SELECT date, 1, id, 0 FROM page))",
    `SELECT ${registerColumns}, (SELECT balance_cached FROM accounts WHERE id = ?1) - later.days_later`,
    "- COALESCE((SELECT SUM(s.amount) FROM transactions s WHERE s.account_id = ?1 AND s.date = t.date AND s.id > t.id), 0) AS balance,",
    "(SELECT COUNT(*) FROM m) AS total",
    "FROM later JOIN transactions t ON t.id = later.id LEFT JOIN payees p ON p.id = t.payee_id",
    "WHERE later.shown",
    "ORDER BY t.date, t.id",
  ].join(" ");
}

/** The search's parameters ?1 to ?9 (?9 the `needle` of its containment); amounts are looked at only for a text that an amount's text can hold. */
export function searchParams(accountId: number, q: string, options: SearchOptions, limit: number, needle: string): SqlParam[] {
  return [
    accountId,
    q,
    JSON.stringify(options.catIds ?? []),
    JSON.stringify(options.acctIds ?? []),
    options.splitWord ? 1 : 0,
    options.investmentWord ? 1 : 0,
    limit,
    /\d/.test(q) && /^[\d,.]+$/.test(q) ? 1 : 0,
    needle,
  ];
}

export async function searchRegister(
  db: Db,
  accountId: number,
  query: string,
  options: SearchOptions,
  limit = 2500,
): Promise<SearchResult> {
  const q = nameKey(query.trim());
  if ([...q].length > searchLengthLimit) throw new Error(searchTooLong);
  const currency =
    options.currency ?? (await db.get<{ currency: string }>("SELECT currency FROM accounts WHERE id = ?", [accountId]))?.currency;
  const contains = containment(q, db.driver.nameKeyInEngine === true);
  const found = await db.query<RawRegisterRow & { total: number }>(
    searchSql(currencyDigits(currency), contains.test),
    searchParams(accountId, q, options, limit, contains.needle),
  );
  const total = found[0]?.total ?? 0;
  const rows = await attachSplits(
    db,
    found.map(({ total: _total, ...row }) => row),
    null,
  );
  return { rows, total };
}
