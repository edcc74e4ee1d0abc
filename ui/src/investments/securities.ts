// Securities: found by symbol (any letter case) or by their name's key (as names are found:
// core/nameIndex), created on first use. A security known only by its name is adopted by the first
// symbol that arrives with that name; securities are never renamed or deleted.

import type { Db } from "../core/db";
import { meantOf } from "../core/nameIndex";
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

const byName = `SELECT id, name FROM securities WHERE ${sameNameSql("name")} OR symbol = ? ORDER BY id`;
const sameNocase = (column: string | null, value: string) => column !== null && nocase(column) === nocase(value);
const sameName = (column: string, value: string) => nameKey(column) === nameKey(value);
const nameOf = (s: { name: string }) => s.name;

/** The security a name finds, by its name or as a symbol, or undefined. */
const foundByName = async (db: Db, name: string) => meantOf(await db.query<{ id: number; name: string }>(byName, [nameKey(name), name]), name, nameOf);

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
    : await foundByName(db, name);
  if (found) return { id: found.id, adopts: null };
  const named = meantOf(
    await db.query<{ id: number; name: string; symbol: string | null }>(`SELECT id, name, symbol FROM securities WHERE ${sameNameSql("name")} ORDER BY id`, [
      nameKey(name),
    ]),
    name,
    nameOf,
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
  const known = await db.query<SecurityRow>("SELECT * FROM securities ORDER BY id");
  let missing = 0;
  for (const key of keys) {
    const symbol = symbolOf(key);
    const name = (key.name && storedName(key.name)) || symbol || "Unknown";
    const found = symbol ? known.some((s) => sameNocase(s.symbol, symbol)) : known.some((s) => sameName(s.name, name) || sameNocase(s.symbol, name));
    if (found) continue;
    const named = meantOf(
      known.filter((s) => sameName(s.name, name)),
      name,
      nameOf,
    );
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
    (await foundByName(db, name));
  return found?.id ?? null;
}

/**
 * What `findSecurity` answers, from every security already read (in any order): `symbol` has NOCASE
 * as its column's collation, and of the securities the name finds the one spelt so wins, else the
 * lowest id.
 */
export function matchSecurity(securities: readonly SecurityRow[], key: SecurityKey): number | null {
  const symbol = symbolOf(key);
  const name = key.name?.trim() || symbol || "";
  const bySymbol = symbol === null ? undefined : securities.find((s) => sameNocase(s.symbol, symbol));
  if (bySymbol) return bySymbol.id;
  const found = securities.filter((s) => sameName(s.name, name) || sameNocase(s.symbol, name)).sort((a, b) => a.id - b.id);
  return meantOf(found, name, nameOf)?.id ?? null;
}

/** How a security is named on screen and in memos: its symbol, else its name. */
export function securityLabel(security: Pick<SecurityRow, "symbol" | "name">): string {
  return security.symbol || security.name;
}

export function listSecurities(db: Db): Promise<SecurityRow[]> {
  return db.query<SecurityRow>("SELECT * FROM securities ORDER BY COALESCE(symbol, name)");
}
