// Test support: Quicken for Mac stores made at test time, shaped as Core Data writes them (Z_PK keys,
// Z_ENT entity numbers named in Z_PRIMARYKEY, deletion counts, dates as seconds since 2001-01-01,
// a link table between entries and user tags). A store can leave out tables or columns, as older
// and newer versions of the program do.

import initSqlJs from "sql.js";
import type { SqlValue } from "../core/dbDriver";

const sqlJs = initSqlJs();

const entityNames = [
  "Account", "Tag", "CategoryTag", "UserTag", "UserPayee", "Security", "Position", "SecurityQuote",
  "Transaction", "CashFlowTransaction", "InvestmentTransaction", "CashFlowTransactionEntry", "Lot", "LotMod",
] as const;
type EntityName = (typeof entityNames)[number];
const entity = (name: EntityName) => entityNames.indexOf(name) + 1;

/** Core Data's column declarations of each table, Z_PK first. */
const tableColumns: Record<string, string[]> = {
  Z_PRIMARYKEY: ["Z_ENT INTEGER PRIMARY KEY", "Z_NAME VARCHAR", "Z_SUPER INTEGER", "Z_MAX INTEGER"],
  Z_METADATA: ["Z_VERSION INTEGER PRIMARY KEY", "Z_UUID VARCHAR(255)", "Z_PLIST BLOB"],
  ZACCOUNT: ["ZDELETIONCOUNT INTEGER", "ZNAME VARCHAR", "ZTYPENAME VARCHAR", "ZCURRENCY VARCHAR", "ZGUID VARCHAR"],
  ZTAG: ["ZDELETIONCOUNT INTEGER", "ZTYPE INTEGER", "ZPARENTCATEGORY INTEGER", "ZNAME VARCHAR"],
  ZUSERPAYEE: ["ZNAME VARCHAR"],
  ZSECURITY: ["ZDELETIONCOUNT INTEGER", "ZNAME VARCHAR", "ZTICKER VARCHAR"],
  ZPOSITION: ["ZACCOUNT INTEGER", "ZSECURITY INTEGER"],
  ZSECURITYQUOTE: ["ZDELETIONCOUNT INTEGER", "ZSECURITY INTEGER", "ZQUOTEDATE TIMESTAMP", "ZCLOSINGPRICE DECIMAL"],
  ZTRANSACTION: [
    "ZDELETIONCOUNT INTEGER", "ZACCOUNT INTEGER", "ZENTEREDDATE TIMESTAMP", "ZPOSTEDDATE TIMESTAMP", "ZCHECKNUMBER VARCHAR",
    "ZUSERPAYEE INTEGER", "ZNOTE VARCHAR", "ZRECONCILESTATUS INTEGER", "ZPOSITION INTEGER", "ZUNITS DECIMAL", "ZAMOUNT DECIMAL",
    "ZCOMMISSION DECIMAL", "ZNUMERATOR DECIMAL", "ZDENOMINATOR DECIMAL", "ZTARGETACCOUNT INTEGER", "ZSENDACCOUNT INTEGER",
    "ZEXCLUDEFROMREPORTS INTEGER",
  ],
  ZCASHFLOWTRANSACTIONENTRY: [
    "ZDELETIONCOUNT INTEGER", "ZPARENT INTEGER", "ZSEQUENCENUMBER INTEGER", "ZQUICKENID INTEGER", "ZCATEGORYTAG INTEGER",
    "ZAMOUNT DECIMAL", "ZNOTE VARCHAR", "ZTRANSFER VARCHAR",
  ],
  ZLOT: ["ZDELETIONCOUNT INTEGER", "ZPOSITION INTEGER", "ZLATESTUNITS DECIMAL"],
  ZLOTMOD: ["ZDELETIONCOUNT INTEGER", "ZLOT INTEGER", "ZTRANSACTION INTEGER", "ZBEFOREUNITS DECIMAL", "ZAFTERUNITS DECIMAL", "ZTRANSACTIONDATE TIMESTAMP"],
};

/** Core Data's link table between entries and user tags. */
const tagLink = {
  table: `Z_${entity("CashFlowTransactionEntry")}USERTAGS`,
  entry: `Z_${entity("CashFlowTransactionEntry")}CASHFLOWTRANSACTIONENTRIES`,
  tag: `Z_${entity("UserTag")}USERTAGS`,
};

/** Seconds since 2001-01-01 00:00 UTC of a date, at the given hour. */
export function coreDataTime(date: string, hour = 12): number {
  return Date.parse(`${date}T00:00:00Z`) / 1000 - 978_307_200 + hour * 3600;
}

export interface StoreShape {
  /** Tables the store does not have. */
  omitTables?: string[];
  /** Columns a table does not have. */
  omitColumns?: Record<string, string[]>;
  /** Statements run on the finished store. */
  extraSql?: string[];
}

export interface EntryFields {
  amount: number;
  category?: number;
  note?: string;
  transfer?: string;
  quickenId?: number;
  sequence?: number;
  deleted?: boolean;
  tags?: number[];
}

export interface TxnFields {
  kind?: "cash" | "investment";
  entered?: string;
  posted?: string;
  num?: string | number;
  payee?: number;
  note?: string;
  status?: number;
  position?: number;
  units?: number;
  amount?: number;
  commission?: number;
  numerator?: number;
  denominator?: number;
  target?: number;
  send?: number;
  excluded?: boolean;
  deleted?: boolean;
}

type Fields = Record<string, SqlValue | undefined>;

export class QuickenMacStore {
  private readonly rows = new Map<string, Fields[]>();
  private readonly links: [number, number][] = [];
  private nextEntry = 1;

  constructor(private readonly shape: StoreShape = {}) {}

  private add(table: string, ent: EntityName | null, fields: Fields): number {
    const list = this.rows.get(table) ?? [];
    this.rows.set(table, list);
    const pk = table === "ZCASHFLOWTRANSACTIONENTRY" ? this.nextEntry++ : list.length + 1;
    list.push({ Z_PK: pk, ...(ent && { Z_ENT: entity(ent), Z_OPT: 1 }), ...fields });
    return pk;
  }

  account(name: string | null, typeName?: string, currency?: string, fields: Fields = {}): number {
    return this.add("ZACCOUNT", "Account", { ZNAME: name, ZTYPENAME: typeName, ZCURRENCY: currency, ...fields });
  }

  category(name: string | null, type: number, parent?: number): number {
    return this.add("ZTAG", "CategoryTag", { ZNAME: name, ZTYPE: type, ZPARENTCATEGORY: parent });
  }

  /** Points a category at another parent, for chains that loop. */
  reparent(category: number, parent: number): void {
    this.rows.get("ZTAG")![category - 1].ZPARENTCATEGORY = parent;
  }

  userTag(name: string): number {
    return this.add("ZTAG", "UserTag", { ZNAME: name });
  }

  payee(name: string): number {
    return this.add("ZUSERPAYEE", "UserPayee", { ZNAME: name });
  }

  security(name: string | null, ticker?: string, fields: Fields = {}): number {
    return this.add("ZSECURITY", "Security", { ZNAME: name, ZTICKER: ticker, ...fields });
  }

  position(account: number, security: number): number {
    return this.add("ZPOSITION", "Position", { ZACCOUNT: account, ZSECURITY: security });
  }

  quote(security: number, date: string | null, price: number, deleted = false): void {
    this.add("ZSECURITYQUOTE", "SecurityQuote", {
      ZSECURITY: security,
      ZQUOTEDATE: date === null ? null : coreDataTime(date, 21),
      ZCLOSINGPRICE: price,
      ZDELETIONCOUNT: deleted ? 1 : 0,
    });
  }

  txn(account: number | null, t: TxnFields, entries: EntryFields[] = []): number {
    const id = this.add("ZTRANSACTION", t.kind === "investment" ? "InvestmentTransaction" : "CashFlowTransaction", {
      ZACCOUNT: account,
      ZENTEREDDATE: t.entered && coreDataTime(t.entered, 9.5),
      ZPOSTEDDATE: t.posted && coreDataTime(t.posted, 23.75),
      ZCHECKNUMBER: t.num,
      ZUSERPAYEE: t.payee,
      ZNOTE: t.note,
      ZRECONCILESTATUS: t.status ?? 0,
      ZPOSITION: t.position,
      ZUNITS: t.units,
      ZAMOUNT: t.amount,
      ZCOMMISSION: t.commission,
      ZNUMERATOR: t.numerator,
      ZDENOMINATOR: t.denominator,
      ZTARGETACCOUNT: t.target,
      ZSENDACCOUNT: t.send,
      ZEXCLUDEFROMREPORTS: t.excluded ? 1 : 0,
      ZDELETIONCOUNT: t.deleted ? 1 : 0,
    });
    entries.forEach((e, i) => {
      const entry = this.add("ZCASHFLOWTRANSACTIONENTRY", "CashFlowTransactionEntry", {
        ZPARENT: id,
        ZSEQUENCENUMBER: e.sequence ?? i,
        ZQUICKENID: e.quickenId,
        ZCATEGORYTAG: e.category,
        ZAMOUNT: e.amount,
        ZNOTE: e.note,
        ZTRANSFER: e.transfer,
        ZDELETIONCOUNT: e.deleted ? 1 : 0,
      });
      for (const tag of e.tags ?? []) this.links.push([entry, tag]);
    });
    return id;
  }

  lot(position: number, latestUnits: number): number {
    return this.add("ZLOT", "Lot", { ZPOSITION: position, ZLATESTUNITS: latestUnits });
  }

  lotMod(lot: number, txn: number, before: number, after: number, date: string): void {
    this.add("ZLOTMOD", "LotMod", { ZLOT: lot, ZTRANSACTION: txn, ZBEFOREUNITS: before, ZAFTERUNITS: after, ZTRANSACTIONDATE: coreDataTime(date) });
  }

  /** The store as the bytes of its SQLite file. */
  async bytes(): Promise<Uint8Array> {
    const db = new (await sqlJs).Database();
    try {
      const omitted = new Set(this.shape.omitTables ?? []);
      const tables = Object.keys(tableColumns).filter((t) => !omitted.has(t));
      for (const table of tables) {
        const lacks = new Set(this.shape.omitColumns?.[table] ?? []);
        const declared = table.startsWith("Z_") ? tableColumns[table] : ["Z_PK INTEGER PRIMARY KEY", "Z_ENT INTEGER", "Z_OPT INTEGER", ...tableColumns[table]];
        const columns = declared.filter((c) => !lacks.has(c.split(" ")[0]));
        db.run(`CREATE TABLE ${table} ( ${columns.join(", ")} )`);
        for (const row of this.rows.get(table) ?? []) {
          const names = columns.map((c) => c.split(" ")[0]);
          db.run(`INSERT INTO ${table} (${names.join(", ")}) VALUES (${names.map(() => "?").join(", ")})`, names.map((n) => row[n] ?? null));
        }
      }
      if (!omitted.has("Z_PRIMARYKEY")) {
        entityNames.forEach((name) => db.run("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?, ?, 0, 0)", [entity(name), name]));
      }
      if (!omitted.has(tagLink.table)) {
        db.run(`CREATE TABLE ${tagLink.table} ( ${tagLink.entry} INTEGER, ${tagLink.tag} INTEGER, PRIMARY KEY (${tagLink.entry}, ${tagLink.tag}) )`);
        for (const [entry, tag] of this.links) db.run(`INSERT INTO ${tagLink.table} VALUES (?, ?)`, [entry, tag]);
      }
      for (const sql of this.shape.extraSql ?? []) db.run(sql);
      return db.export();
    } finally {
      db.close();
    }
  }
}

/**
 * A household's store: bank, card, savings, euro and yen accounts and a brokerage account, with
 * splits, tags, transfers of every kind, investment entries with lots, prices, and the records a
 * reader must pass over (deleted rows, an entry without an account, one without a date).
 */
export function householdStore(shape: StoreShape = {}): { store: QuickenMacStore; txn: Record<string, number> } {
  const s = new QuickenMacStore(shape);
  const checking = s.account("Checking", "CHECKING", "USD", { ZGUID: "8F2C-CHK" });
  const savings = s.account("Savings", "SAVINGS", "USD");
  const visa = s.account("Visa", "CREDITCARD", "USD");
  const euro = s.account("Euro Account", "CHECKING", "EUR");
  const brokerage = s.account("Brokerage", "BROKERAGE", "USD");
  const closed = s.account("Old Account", "CHECKING", "USD", { ZDELETIONCOUNT: 1 });
  const mortgage = s.account(null, "MORTGAGE");
  const yen = s.account("Yen Cash", "CASH", "jpy");

  const income = s.category("Income", 2);
  const salary = s.category("Salary", 2, income);
  const food = s.category("Food", 1);
  const groceries = s.category("Groceries", 1, food);
  const transfer = s.category("Transfer", 0);
  const buy = s.category("Buy", 0);
  const sell = s.category("Sell", 0);
  const invIncome = s.category("Investment Income", 2);
  const dividends = s.category("Dividends", 2, invIncome);
  const reinvest = s.category("Reinvest Div", 0);
  const split = s.category("Stock Split", 0);
  s.category(null, 1, food);
  const loopA = s.category("Loop A", 1);
  s.reparent(loopA, s.category("Loop B", 1, loopA));
  const fees = s.category("Fees", 0, s.category("Household", 1));
  const vacation = s.userTag("Vacation");
  const reimbursable = s.userTag("Reimbursable");
  const employer = s.payee("Employer Inc");
  const grocer = s.payee("Corner Grocer");

  const acme = s.security("Acme Corp", "ACME");
  const index = s.security("Index Fund", "IDX");
  const tickerOnly = s.security(null, "ZZZ");
  const gone = s.security("Gone Fund", "GONE", { ZDELETIONCOUNT: 1 });
  const [acmePos, indexPos, zzzPos, gonePos] = [acme, index, tickerOnly, gone].map((sec) => s.position(brokerage, sec));
  s.quote(acme, "2024-01-31", 12.5);
  s.quote(acme, "2024-02-29", 0);
  s.quote(acme, null, 13);
  s.quote(index, "2024-01-31", 101.25, true);
  s.quote(index, "2024-02-29", 99.5);
  s.quote(gone, "2024-01-31", 5);

  const txn: Record<string, number> = {};
  txn.salary = s.txn(checking, { entered: "2024-01-05", payee: employer, status: 1 }, [{ amount: 2500, category: salary }]);
  txn.shop = s.txn(checking, { entered: "2024-01-08", num: 1001, status: 2, excluded: true, note: "Weekly shop" }, [
    { amount: -100, category: groceries, note: "food", tags: [vacation] },
    { amount: -20.55, category: food, note: "snacks", tags: [vacation, reimbursable] },
  ]);
  txn.toSavings = s.txn(checking, { entered: "2024-01-10" }, [{ amount: -500, quickenId: 301, transfer: "302", category: transfer }]);
  txn.fromChecking = s.txn(savings, { entered: "2024-01-10" }, [{ amount: 500, quickenId: 302, transfer: "301", category: transfer }]);
  txn.toEuro = s.txn(checking, { entered: "2024-01-12", status: 1 }, [{ amount: -110, quickenId: 501, transfer: "502" }]);
  txn.fromDollars = s.txn(euro, { entered: "2024-01-12", status: 2 }, [{ amount: 100, quickenId: 502, transfer: "501" }]);
  txn.cardPayment = s.txn(checking, { entered: "2024-01-15" }, [{ amount: -300, transfer: "visa", note: "card payment" }]);
  txn.sent = s.txn(savings, { entered: "2024-01-16", target: savings, send: checking }, [{ amount: -50, category: transfer }]);
  txn.unknownTransfer = s.txn(checking, { entered: "2024-01-18", payee: grocer }, [{ amount: -42.1, transfer: "Closed Account", category: groceries }]);
  s.txn(checking, { entered: "2024-01-19", deleted: true }, [{ amount: -1 }]);
  s.txn(closed, { entered: "2024-01-20" }, [{ amount: -5 }]);
  txn.undated = s.txn(checking, {}, [{ amount: 7.5 }]);
  txn.posted = s.txn(checking, { posted: "2024-01-25" }, [{ amount: -9.99 }, { amount: -100, deleted: true }]);
  txn.noEntries = s.txn(visa, { entered: "2024-01-26", amount: -25.5, payee: grocer });
  txn.yen = s.txn(yen, { entered: "2024-01-27" }, [{ amount: -1500, category: food }]);
  txn.mortgageFee = s.txn(mortgage, { entered: "2024-01-28" }, [{ amount: -1200.5, category: fees }]);

  const inv = "investment";
  txn.buy = s.txn(brokerage, { kind: inv, entered: "2024-01-03", position: acmePos, units: 10, commission: 4.95, note: "opening buy" }, [
    { amount: -1000, category: buy },
  ]);
  txn.dividend = s.txn(brokerage, { kind: inv, entered: "2024-01-20", position: indexPos }, [{ amount: 12.34, category: dividends }]);
  txn.sell = s.txn(brokerage, { kind: inv, entered: "2024-02-01", position: acmePos, units: -4, commission: 4.95 }, [{ amount: 600, category: sell }]);
  txn.split = s.txn(brokerage, { kind: inv, entered: "2024-02-05", position: acmePos, numerator: 3, denominator: 2 }, [{ amount: 0, category: split }]);
  txn.reinvest = s.txn(brokerage, { kind: inv, entered: "2024-02-10", position: indexPos, units: 0.5 }, [{ amount: -50, category: reinvest }]);
  txn.sharesIn = s.txn(brokerage, { kind: inv, entered: "2024-02-12", position: zzzPos, units: 7 });
  s.txn(brokerage, { kind: inv, entered: "2024-02-14" });
  txn.goneSecurity = s.txn(brokerage, { kind: inv, entered: "2024-02-15", position: gonePos }, [{ amount: -20, category: buy }]);
  txn.noPosition = s.txn(brokerage, { kind: inv, entered: "2024-02-16" }, [{ amount: 3.21, category: invIncome }]);

  const acmeLot = s.lot(acmePos, 9);
  s.lotMod(acmeLot, txn.buy, 0, 10, "2024-01-03");
  s.lotMod(acmeLot, txn.sell, 10, 6, "2024-02-01");
  s.lotMod(acmeLot, txn.split, 6, 9, "2024-02-05");
  s.lot(indexPos, 5);
  s.lot(indexPos, 0.5);
  s.lot(zzzPos, 2.5);
  s.lot(zzzPos, -2.5);
  s.lot(gonePos, 3);
  return { store: s, txn };
}
