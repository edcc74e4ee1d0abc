// Securities: found by symbol (any letter case) or by their name's key, created on first use. A
// security known only by its name is adopted by the first symbol that arrives with that name;
// securities are never renamed or deleted.

import type { Db } from "../core/db";
import { nameKey, sameNameSql, storedName } from "../core/nameKey";
import { nocase } from "../core/nocase";

export interface SecurityRow {
  id: number;
  name: string;
  symbol: string | null;
  type: string | null;
}

export interface SecurityKey {
  symbol?: string | null;
  name?: string | null;
  type?: string | null;
}

const byName = `SELECT id FROM securities WHERE ${sameNameSql("name")} OR symbol = ? ORDER BY id LIMIT 1`;
const sameNocase = (column: string | null, value: string) => column !== null && nocase(column) === nocase(value);
const sameName = (column: string, value: string) => nameKey(column) === nameKey(value);

/** The trimmed symbol, or null when there is none. */
function symbolOf(key: SecurityKey): string | null {
  return (key.symbol && storedName(key.symbol)) || null;
}

/**
 * What `ensureSecurity` does with the key: take a security (`id`), giving it the symbol `adopts` when
 * it is known only by its name; or, with `id` null, create one of this name and symbol.
 */
export type SecurityChoice = { id: number; adopts: string | null } | { id: null; name: string; symbol: string | null };

/** The security `ensureSecurity` would take for the key; creates and changes nothing. */
export async function chooseSecurity(db: Db, key: SecurityKey): Promise<SecurityChoice> {
  const symbol = symbolOf(key);
  const name = (key.name && storedName(key.name)) || symbol || "Unknown";
  const found = symbol
    ? await db.get<{ id: number }>("SELECT id FROM securities WHERE symbol = ?", [symbol])
    : await db.get<{ id: number }>(byName, [nameKey(name), name]);
  if (found) return { id: found.id, adopts: null };
  const named = await db.get<{ id: number; symbol: string | null }>(
    `SELECT id, symbol FROM securities WHERE ${sameNameSql("name")} ORDER BY id LIMIT 1`,
    [nameKey(name)],
  );
  if (named && !named.symbol && symbol) return { id: named.id, adopts: symbol };
  return { id: null, name, symbol };
}

/** The security's id, created when missing; joins the caller's transaction (it opens none). */
export async function ensureSecurity(db: Db, key: SecurityKey): Promise<number> {
  const choice = await chooseSecurity(db, key);
  if (choice.id === null) return db.insert("INSERT INTO securities (name, symbol, type) VALUES (?,?,?)", [storedName(choice.name), choice.symbol, key.type ?? null]);
  if (choice.adopts !== null) await db.run("UPDATE securities SET symbol = ? WHERE id = ?", [choice.adopts, choice.id]);
  return choice.id;
}

/** How many securities `ensureSecurity` would create for these keys, one after another; creates none. */
export async function missingSecurityCount(db: Db, keys: readonly SecurityKey[]): Promise<number> {
  const known = await db.query<SecurityRow>("SELECT * FROM securities");
  let missing = 0;
  for (const key of keys) {
    const symbol = symbolOf(key);
    const name = (key.name && storedName(key.name)) || symbol || "Unknown";
    const found = symbol ? known.some((s) => sameNocase(s.symbol, symbol)) : known.some((s) => sameName(s.name, name) || sameNocase(s.symbol, name));
    if (found) continue;
    const named = known.find((s) => sameName(s.name, name));
    if (named && !named.symbol && symbol) named.symbol = symbol;
    else known.push({ id: -++missing, name, symbol, type: null });
  }
  return missing;
}

/** The security's id, or null; creates nothing. */
export async function findSecurity(db: Db, key: SecurityKey): Promise<number | null> {
  const symbol = symbolOf(key);
  const name = key.name?.trim() || symbol || "";
  const found =
    (symbol ? await db.get<{ id: number }>("SELECT id FROM securities WHERE symbol = ?", [symbol]) : undefined) ??
    (await db.get<{ id: number }>(byName, [nameKey(name), name]));
  return found?.id ?? null;
}

/**
 * What `findSecurity` answers, from every security already read (in any order): `symbol` has NOCASE
 * as its column's collation, and of the securities the name finds the lowest id wins.
 */
export function matchSecurity(securities: readonly SecurityRow[], key: SecurityKey): number | null {
  const symbol = symbolOf(key);
  const name = key.name?.trim() || symbol || "";
  const bySymbol = symbol === null ? undefined : securities.find((s) => sameNocase(s.symbol, symbol));
  if (bySymbol) return bySymbol.id;
  let found: number | null = null;
  for (const s of securities) {
    if ((sameName(s.name, name) || sameNocase(s.symbol, name)) && (found === null || s.id < found)) found = s.id;
  }
  return found;
}

/** How a security is named on screen and in memos: its symbol, else its name. */
export function securityLabel(security: Pick<SecurityRow, "symbol" | "name">): string {
  return security.symbol || security.name;
}

export function listSecurities(db: Db): Promise<SecurityRow[]> {
  return db.query<SecurityRow>("SELECT * FROM securities ORDER BY COALESCE(symbol, name)");
}
