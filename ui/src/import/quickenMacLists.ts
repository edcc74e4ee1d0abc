// The lists of a Quicken for Mac store that its transactions refer to by number: accounts,
// categories, user tags of entries, payees, securities and positions; and what the store says
// about securities beyond its transactions: prices and the share balances of its lots.

import { roundShares, shareEpsilon } from "../investments/lots";
import { pushTo } from "./listMap";
import { newParsedAccount, type ParsedAccount, type ParsedPrice, type ParsedSecurity, type StatementHolding } from "./parsedImport";
import { quickenAccountType, quickenCategoryKind } from "./quickenMacKinds";
import { isPlainName, type QuickenStore } from "./quickenMacStore";
import { coreDataDate, storeNumber, storeText } from "./quickenMacValues";

/** How far a category's chain of parents is followed: a chain that loops ends there. */
const maxCategoryDepth = 10;

export interface QuickenCategory {
  /** Its own name, for the investment actions. */
  name?: string;
  path: string;
  /** A category only Quicken itself uses (transfers, splits, investment actions): never imported. */
  system: boolean;
  income: boolean;
}

export interface QuickenPosition {
  account: number;
  security: number;
}

/** Every Map is keyed by the row's Z_PK. */
export interface QuickenLists {
  accounts: Map<number, ParsedAccount>;
  categories: Map<number, QuickenCategory>;
  /** The user tags of each entry. */
  entryTags: Map<number, string[]>;
  payees: Map<number, string>;
  securities: Map<number, ParsedSecurity>;
  positions: Map<number, QuickenPosition>;
}

export async function readAccounts(store: QuickenStore): Promise<Map<number, ParsedAccount>> {
  const rows = await store.select({
    table: "ZACCOUNT",
    alias: "a",
    columns: ["Z_PK", "ZNAME"],
    optional: ["ZTYPENAME", "ZCURRENCY", "ZGUID"],
    texts: { ZNAME: () => "Account name", ZTYPENAME: () => "Account type", ZCURRENCY: () => "Account currency", ZGUID: () => "Account id" },
    live: true,
    orderBy: ["ZNAME"],
  });
  const accounts = new Map<number, ParsedAccount>();
  for (const r of rows ?? []) {
    const id = storeNumber(r.Z_PK);
    if (id === null) continue;
    const currency = storeText(r.ZCURRENCY)?.toUpperCase();
    accounts.set(
      id,
      newParsedAccount({
        name: storeText(r.ZNAME) ?? `Account ${id}`,
        type: quickenAccountType(storeText(r.ZTYPENAME)),
        ...(currency && { currency }),
        externalId: `qm:${storeText(r.ZGUID) ?? id}`,
      }),
    );
  }
  return accounts;
}

interface TagRow {
  id: number;
  entity: number | null;
  kind: number;
  parent: number | null;
  name?: string;
}

async function readTags(store: QuickenStore): Promise<TagRow[]> {
  const hasType = store.has("ZTAG", "ZTYPE");
  const rows = await store.select({
    table: "ZTAG",
    alias: "t",
    columns: ["Z_PK"],
    optional: ["Z_ENT", "ZTYPE", "ZPARENTCATEGORY", "ZNAME"],
    texts: { ZNAME: () => "Category or tag" },
    live: true,
  });
  return (rows ?? []).flatMap((r) => {
    const id = storeNumber(r.Z_PK);
    const name = storeText(r.ZNAME);
    if (id === null) return [];
    return [{ id, entity: storeNumber(r.Z_ENT), kind: quickenCategoryKind(name, hasType ? storeNumber(r.ZTYPE) : null), parent: storeNumber(r.ZPARENTCATEGORY), name }];
  });
}

/** The tags of one Core Data entity; none when the store cannot tell its kinds of tag apart. */
function tagsOfEntity(store: QuickenStore, tags: TagRow[], entityName: string): TagRow[] | undefined {
  const entity = store.entity(entityName);
  if (entity === undefined || !store.has("ZTAG", "Z_ENT")) return undefined;
  return tags.filter((t) => t.entity === entity);
}

/** The category tags with their paths, and the categories the books take over, in the store's order. */
function categoriesOf(tags: TagRow[]): Map<number, QuickenCategory> {
  const byId = new Map(tags.map((t) => [t.id, t]));
  const categories = new Map<number, QuickenCategory>();
  for (const tag of tags) {
    const chain = [tag];
    for (let parent = byId.get(tag.parent ?? NaN); parent && chain.length <= maxCategoryDepth; parent = byId.get(parent.parent ?? NaN)) {
      chain.unshift(parent);
    }
    const top = chain[0];
    categories.set(tag.id, {
      name: tag.name,
      path: chain.map((t) => t.name ?? "?").join(":"),
      system: tag.kind === 0 && top.kind === 0,
      income: top.kind === 2,
    });
  }
  return categories;
}

const entryColumn = /^Z_\d+CASHFLOWTRANSACTIONENTRIES$/;
const tagColumn = /^Z_\d+USERTAGS\d*$/;

/** The user tags of each entry, from the link tables Core Data keeps between entries and tags. */
async function readEntryTags(store: QuickenStore, userTags: Map<number, string>): Promise<Map<number, string[]>> {
  const entryTags = new Map<number, string[]>();
  const links = store.tablesWhere((name) => name.startsWith("Z_") && name.endsWith("USERTAGS"));
  for (const link of links.filter((t) => isPlainName(t.name))) {
    const entry = link.columns.find((c) => entryColumn.test(c.name));
    const tag = link.columns.find((c) => tagColumn.test(c.name) && c.type === "INTEGER");
    if (!entry || !tag) continue;
    for (const r of (await store.select({ table: link.name, alias: "l", columns: [entry.name, tag.name] })) ?? []) {
      const name = userTags.get(storeNumber(r[tag.name]) ?? NaN);
      const id = storeNumber(r[entry.name]);
      if (name === undefined || id === null) continue;
      pushTo(entryTags, id, name);
    }
  }
  return entryTags;
}

async function readPayees(store: QuickenStore): Promise<Map<number, string>> {
  const payees = new Map<number, string>();
  for (const r of (await store.select({ table: "ZUSERPAYEE", alias: "u", columns: ["Z_PK"], optional: ["ZNAME"], texts: { ZNAME: () => "Payee" } })) ?? []) {
    const id = storeNumber(r.Z_PK);
    const name = storeText(r.ZNAME);
    if (id !== null && name !== undefined) payees.set(id, name);
  }
  return payees;
}

async function readSecurities(store: QuickenStore): Promise<Map<number, ParsedSecurity>> {
  const securities = new Map<number, ParsedSecurity>();
  const rows = await store.select({
    table: "ZSECURITY",
    alias: "s",
    columns: ["Z_PK"],
    optional: ["ZNAME", "ZTICKER"],
    texts: { ZNAME: () => "Security name", ZTICKER: () => "Ticker" },
    live: true,
  });
  for (const r of rows ?? []) {
    const id = storeNumber(r.Z_PK);
    if (id === null) continue;
    const symbol = storeText(r.ZTICKER);
    securities.set(id, { name: storeText(r.ZNAME) ?? symbol ?? `Security ${id}`, ...(symbol && { symbol }) });
  }
  return securities;
}

async function readPositions(store: QuickenStore): Promise<Map<number, QuickenPosition>> {
  const positions = new Map<number, QuickenPosition>();
  for (const r of (await store.select({ table: "ZPOSITION", alias: "p", columns: ["Z_PK", "ZACCOUNT", "ZSECURITY"] })) ?? []) {
    const [id, account, security] = [storeNumber(r.Z_PK), storeNumber(r.ZACCOUNT), storeNumber(r.ZSECURITY)];
    if (id !== null && account !== null && security !== null) positions.set(id, { account, security });
  }
  return positions;
}

/** Every list but the accounts, which the caller reads first. */
export async function readLists(store: QuickenStore, accounts: Map<number, ParsedAccount>): Promise<QuickenLists> {
  const tags = await readTags(store);
  const categories = categoriesOf(tagsOfEntity(store, tags, "CategoryTag") ?? tags);
  const userTags = new Map<number, string>();
  for (const t of tagsOfEntity(store, tags, "UserTag") ?? []) if (t.name !== undefined) userTags.set(t.id, t.name);
  return {
    accounts,
    categories,
    entryTags: await readEntryTags(store, userTags),
    payees: await readPayees(store),
    securities: await readSecurities(store),
    positions: await readPositions(store),
  };
}

/** The closing prices of known securities on known dates. */
export async function readPrices(store: QuickenStore, securities: Map<number, ParsedSecurity>): Promise<ParsedPrice[]> {
  const rows = await store.select({
    table: "ZSECURITYQUOTE",
    alias: "x",
    columns: ["ZSECURITY", "ZQUOTEDATE", "ZCLOSINGPRICE"],
    live: true,
    where: ["x.ZCLOSINGPRICE > 0"],
  });
  return (rows ?? []).flatMap((r) => {
    const security = securities.get(storeNumber(r.ZSECURITY) ?? NaN);
    const date = coreDataDate(r.ZQUOTEDATE);
    const price = storeNumber(r.ZCLOSINGPRICE);
    return security && date && price !== null ? [{ security: security.name, date, price }] : [];
  });
}

/** Each account's share balances: the units left in its lots, per security. */
export async function readHoldings(store: QuickenStore, lists: QuickenLists): Promise<void> {
  const held = new Map<ParsedAccount, Map<number, StatementHolding>>();
  for (const r of (await store.select({ table: "ZLOT", alias: "l", columns: ["ZPOSITION", "ZLATESTUNITS"], live: true })) ?? []) {
    const position = lists.positions.get(storeNumber(r.ZPOSITION) ?? NaN);
    const account = position && lists.accounts.get(position.account);
    const security = position && lists.securities.get(position.security);
    if (!position || !account || !security) continue;
    const bySecurity = held.get(account) ?? new Map<number, StatementHolding>();
    held.set(account, bySecurity);
    const holding = bySecurity.get(position.security) ?? { security: security.name, ...(security.symbol && { symbol: security.symbol }), qty: 0 };
    bySecurity.set(position.security, holding);
    holding.qty = roundShares(holding.qty + (storeNumber(r.ZLATESTUNITS) ?? 0));
  }
  for (const [account, bySecurity] of held) {
    const holdings = [...bySecurity.values()].filter((h) => Math.abs(h.qty) > shareEpsilon);
    if (holdings.length > 0) account.holdings = holdings;
  }
}
