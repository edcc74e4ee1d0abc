// The data file's schema: every table, index, trigger and view with the migration that creates it
// (and drops it, for the indexes that are gone). The migration scripts are written from these
// objects, and scripts/dump-schema prints their final stored texts.
//
// A column added by a later migration is appended to its table's stored CREATE text as ", " and its
// declaration, which is how SQLite rewrites the text on ALTER TABLE ADD COLUMN.

const schemaVersion = 16;

interface Column {
  decl: string;
  since?: number;
}

interface Table {
  kind: "table";
  name: string;
  since: number;
  oneLine?: boolean;
  columns: Column[];
  constraints?: string[];
}

interface Statement {
  kind: "index" | "trigger" | "view";
  name: string;
  since: number;
  dropped?: number;
  sql: string;
}

export type SchemaObject = Table | Statement;

function table(name: string, since: number, columns: (string | Column)[], constraints?: string[]): Table {
  return { kind: "table", name, since, columns: columns.map((c) => (typeof c === "string" ? { decl: c } : c)), constraints };
}

function oneLineTable(name: string, since: number, columns: string[]): Table {
  return { ...table(name, since, columns), oneLine: true };
}

function index(name: string, since: number, sql: string, dropped?: number): Statement {
  return { kind: "index", name, since, sql, dropped };
}

function trigger(name: string, since: number, event: string, body: string[]): Statement {
  const lines = [`CREATE TRIGGER ${name} ${event} ON transactions BEGIN`, ...body.map((s) => `  ${s};`), "END"];
  return { kind: "trigger", name, since, sql: lines.join("\n") };
}

const snapshotsBeforeFirstMonth =
  "DELETE FROM balance_snapshots WHERE substr(NEW.date, 1, 7) < (SELECT substr(MIN(asof), 1, 7) FROM balance_snapshots)";
const snapshotsMinusOld =
  "UPDATE balance_snapshots SET balance = balance - OLD.amount WHERE account_id = OLD.account_id AND asof >= OLD.date";
const snapshotsPlusNew =
  "UPDATE balance_snapshots SET balance = balance + NEW.amount WHERE account_id = NEW.account_id AND asof >= NEW.date";
const balanceMinusOld = "UPDATE accounts SET balance_cached = balance_cached - OLD.amount WHERE id = OLD.account_id";
const balancePlusNew = "UPDATE accounts SET balance_cached = balance_cached + NEW.amount WHERE id = NEW.account_id";

/** Every object of the schema, in creation order. */
const schemaObjects: readonly SchemaObject[] = [
  table("accounts", 1, [
    "id INTEGER PRIMARY KEY",
    "name TEXT NOT NULL UNIQUE COLLATE NOCASE",
    "type TEXT NOT NULL CHECK (type IN ('checking','savings','credit','cash','loan','investment','asset','liability'))",
    "currency TEXT NOT NULL DEFAULT 'USD'",
    "closed INTEGER NOT NULL DEFAULT 0",
    "external_id TEXT",
    { decl: "cost_basis TEXT NOT NULL DEFAULT 'fifo' CHECK (cost_basis IN ('fifo', 'average'))", since: 4 },
    { decl: "balance_cached INTEGER NOT NULL DEFAULT 0", since: 7 },
  ]),
  table("categories", 1, [
    "id INTEGER PRIMARY KEY",
    "name TEXT NOT NULL",
    "parent_id INTEGER REFERENCES categories(id) ON DELETE CASCADE",
    "is_income INTEGER NOT NULL DEFAULT 0",
  ]),
  index("categories_name", 1, "CREATE UNIQUE INDEX categories_name ON categories(COALESCE(parent_id, 0), name COLLATE NOCASE)"),
  oneLineTable("payees", 1, ["id INTEGER PRIMARY KEY", "name TEXT NOT NULL UNIQUE COLLATE NOCASE"]),
  table("transactions", 1, [
    "id INTEGER PRIMARY KEY",
    "account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE",
    "date TEXT NOT NULL",
    "num TEXT",
    "payee_id INTEGER REFERENCES payees(id)",
    "memo TEXT",
    "amount INTEGER NOT NULL",
    "status TEXT NOT NULL DEFAULT '' CHECK (status IN ('', 'c', 'R'))",
    "fitid TEXT",
    "inv_id INTEGER",
    "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP",
    { decl: "import_fp TEXT", since: 5 },
    { decl: "import_batch TEXT", since: 8 },
    { decl: "inl INTEGER NOT NULL DEFAULT 0", since: 12 },
    { decl: "category_id INTEGER REFERENCES categories(id)", since: 12 },
    // A bank download's date and amount of the entry (in the account's minor units) as the bank
    // last gave them; what a person makes of the entry since leaves them alone.
    { decl: "bank_date TEXT", since: 16 },
    { decl: "bank_amount INTEGER", since: 16 },
  ]),
  index("transactions_account_date", 1, "CREATE INDEX transactions_account_date ON transactions(account_id, date, id)"),
  index("transactions_date", 1, "CREATE INDEX transactions_date ON transactions(date)", 13),
  index(
    "transactions_fitid",
    1,
    "CREATE UNIQUE INDEX transactions_fitid ON transactions(account_id, fitid) WHERE fitid IS NOT NULL",
  ),
  table("splits", 1, [
    "id INTEGER PRIMARY KEY",
    "txn_id INTEGER NOT NULL REFERENCES transactions(id) ON DELETE CASCADE",
    "category_id INTEGER REFERENCES categories(id)",
    "transfer_account_id INTEGER REFERENCES accounts(id)",
    "link_split_id INTEGER",
    "memo TEXT",
    "amount INTEGER NOT NULL",
  ]),
  index("splits_txn", 1, "CREATE INDEX splits_txn ON splits(txn_id)"),
  index("splits_category", 1, "CREATE INDEX splits_category ON splits(category_id)"),
  table("securities", 1, ["id INTEGER PRIMARY KEY", "name TEXT NOT NULL", "symbol TEXT UNIQUE COLLATE NOCASE", "type TEXT"]),
  table(
    "prices",
    1,
    ["security_id INTEGER NOT NULL REFERENCES securities(id) ON DELETE CASCADE", "date TEXT NOT NULL", "price REAL NOT NULL"],
    ["PRIMARY KEY (security_id, date)"],
  ),
  table("inv_txns", 1, [
    "id INTEGER PRIMARY KEY",
    "account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE",
    "date TEXT NOT NULL",
    "action TEXT NOT NULL CHECK (action IN ('buy','sell','div','reinv','split','shrsin','shrsout','retcap'))",
    "security_id INTEGER NOT NULL REFERENCES securities(id)",
    "qty REAL NOT NULL DEFAULT 0",
    "price REAL NOT NULL DEFAULT 0",
    "amount INTEGER NOT NULL DEFAULT 0",
    "fee INTEGER NOT NULL DEFAULT 0",
    "category_id INTEGER REFERENCES categories(id)",
    "memo TEXT",
    "fitid TEXT",
    { decl: "import_fp TEXT", since: 5 },
    { decl: "import_batch TEXT", since: 8 },
  ]),
  index("inv_txns_account", 1, "CREATE INDEX inv_txns_account ON inv_txns(account_id, security_id, date, id)"),
  table(
    "lot_picks",
    1,
    [
      "sell_id INTEGER NOT NULL REFERENCES inv_txns(id) ON DELETE CASCADE",
      "lot_id INTEGER NOT NULL REFERENCES inv_txns(id) ON DELETE CASCADE",
      "qty REAL NOT NULL",
    ],
    ["PRIMARY KEY (sell_id, lot_id)"],
  ),
  table("recurring", 1, [
    "id INTEGER PRIMARY KEY",
    "account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE",
    "payee TEXT NOT NULL",
    "category_id INTEGER REFERENCES categories(id)",
    "transfer_account_id INTEGER REFERENCES accounts(id)",
    "amount INTEGER NOT NULL",
    "memo TEXT",
    "freq TEXT NOT NULL CHECK (freq IN ('weekly','biweekly','monthly','quarterly','yearly'))",
    "next_date TEXT NOT NULL",
    "remind_days INTEGER NOT NULL DEFAULT 7",
    "splits TEXT -- optional JSON SplitInput[] for split schedules (e.g. mortgage principal/interest/escrow)",
    { decl: "every INTEGER NOT NULL DEFAULT 1 CHECK (every BETWEEN 1 AND 12)", since: 15 },
    { decl: "day INTEGER CHECK (day IS NULL OR day BETWEEN 1 AND 31)", since: 15 },
  ]),
  oneLineTable("meta", 1, ["key TEXT PRIMARY KEY", "value TEXT"]),
  oneLineTable("tags", 2, ["id INTEGER PRIMARY KEY", "name TEXT NOT NULL UNIQUE COLLATE NOCASE"]),
  table(
    "txn_tags",
    2,
    [
      "txn_id INTEGER NOT NULL REFERENCES transactions(id) ON DELETE CASCADE",
      "tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE",
    ],
    ["PRIMARY KEY (txn_id, tag_id)"],
  ),
  index("txn_tags_tag", 2, "CREATE INDEX txn_tags_tag ON txn_tags(tag_id)"),
  oneLineTable("fx_rates", 3, [
    "currency TEXT NOT NULL",
    "date TEXT NOT NULL",
    "rate REAL NOT NULL",
    "PRIMARY KEY (currency, date)",
  ]),
  table("rules", 4, [
    "id INTEGER PRIMARY KEY",
    "match TEXT NOT NULL DEFAULT 'contains' CHECK (match IN ('contains', 'starts', 'equals'))",
    "pattern TEXT NOT NULL",
    "rename TEXT",
    "category_id INTEGER REFERENCES categories(id) ON DELETE SET NULL",
    "tags TEXT",
    "sort INTEGER NOT NULL DEFAULT 0",
  ]),
  index(
    "transactions_import_fp",
    5,
    "CREATE UNIQUE INDEX transactions_import_fp ON transactions(account_id, import_fp) WHERE import_fp IS NOT NULL",
    10,
  ),
  index(
    "inv_txns_import_fp",
    5,
    "CREATE UNIQUE INDEX inv_txns_import_fp ON inv_txns(account_id, import_fp) WHERE import_fp IS NOT NULL",
  ),
  trigger("accounts_balance_ai", 7, "AFTER INSERT", [balancePlusNew]),
  trigger("accounts_balance_ad", 7, "AFTER DELETE", [balanceMinusOld]),
  trigger("accounts_balance_au", 7, "AFTER UPDATE OF amount, account_id", [balanceMinusOld, balancePlusNew]),
  index(
    "transactions_import_batch",
    8,
    "CREATE INDEX transactions_import_batch ON transactions(import_batch) WHERE import_batch IS NOT NULL",
    9,
  ),
  index("inv_txns_import_batch", 8, "CREATE INDEX inv_txns_import_batch ON inv_txns(import_batch) WHERE import_batch IS NOT NULL"),
  table(
    "balance_snapshots",
    8,
    ["account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE", "asof TEXT NOT NULL", "balance INTEGER NOT NULL"],
    ["PRIMARY KEY (account_id, asof)"],
  ),
  index("balance_snapshots_asof", 8, "CREATE INDEX balance_snapshots_asof ON balance_snapshots(asof)"),
  trigger("accounts_balance_snap_ai", 11, "AFTER INSERT", [snapshotsBeforeFirstMonth, snapshotsPlusNew]),
  trigger("accounts_balance_snap_ad", 11, "AFTER DELETE", [snapshotsMinusOld]),
  trigger("accounts_balance_snap_au", 11, "AFTER UPDATE OF amount, account_id, date", [
    snapshotsMinusOld,
    snapshotsBeforeFirstMonth,
    snapshotsPlusNew,
  ]),
  {
    kind: "view",
    name: "all_splits",
    since: 12,
    sql: [
      "CREATE VIEW all_splits AS",
      "SELECT id, txn_id, category_id, transfer_account_id, link_split_id, memo, amount FROM splits",
      "UNION ALL",
      "SELECT -id, id, category_id, NULL, NULL, NULL, amount FROM transactions WHERE inl = 1",
    ].join("\n"),
  },
  table("budgets", 14, [
    "category_id INTEGER PRIMARY KEY REFERENCES categories(id) ON DELETE CASCADE",
    "amount INTEGER NOT NULL CHECK (amount >= 0)",
    "period TEXT NOT NULL DEFAULT 'monthly' CHECK (period IN ('monthly', 'yearly'))",
    { decl: "rollover INTEGER NOT NULL DEFAULT 0", since: 15 },
    { decl: "rollover_from TEXT", since: 15 },
  ]),
  table("loans", 14, [
    "account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE",
    "principal INTEGER NOT NULL CHECK (principal > 0)",
    "rate REAL NOT NULL CHECK (rate >= 0)",
    "periods INTEGER NOT NULL CHECK (periods > 0)",
    "per_year INTEGER NOT NULL DEFAULT 12 CHECK (per_year IN (1, 2, 4, 12, 26, 52))",
    "first_payment TEXT NOT NULL",
    "payment INTEGER",
    { decl: "io_periods INTEGER NOT NULL DEFAULT 0 CHECK (io_periods >= 0)", since: 15 },
  ]),
  // The bank accounts (by their `external_id` at the source) whose downloads and files an account
  // receives: the one it was created for, and those a person imported into it. Each goes to one account.
  table("account_external_ids", 16, [
    "external_id TEXT PRIMARY KEY",
    "account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE",
  ]),
  index("account_external_ids_account", 16, "CREATE INDEX account_external_ids_account ON account_external_ids(account_id)"),
];

export function schemaObject(name: string): SchemaObject {
  const found = schemaObjects.find((o) => o.name === name);
  if (!found) throw new Error(`No schema object ${name}`);
  return found;
}

function addedLater(t: Table, c: Column): boolean {
  return c.since !== undefined && c.since > t.since;
}

function tableText(t: Table): string {
  const items = [...t.columns.filter((c) => !addedLater(t, c)).map((c) => c.decl), ...(t.constraints ?? [])];
  if (t.oneLine) return `CREATE TABLE ${t.name} (${items.join(", ")})`;
  return `CREATE TABLE ${t.name} (\n${items.map((i) => `  ${i}`).join(",\n")}\n)`;
}

/** The text that creates an object, as its migration runs it (without the final ";"). */
export function createSql(o: SchemaObject): string {
  return o.kind === "table" ? tableText(o) : o.sql;
}

/** "ALTER TABLE … ADD COLUMN …;" for the named column of a table. */
export function addColumnSql(tableName: string, columnName: string): string {
  const t = schemaObject(tableName) as Table;
  const column = t.columns.find((c) => c.decl.split(" ")[0] === columnName);
  if (!column) throw new Error(`No column ${tableName}.${columnName}`);
  return `ALTER TABLE ${t.name} ADD COLUMN ${column.decl};`;
}

/** The object's stored text in a current file. */
function finalSql(o: SchemaObject): string {
  if (o.kind !== "table") return o.sql;
  const created = tableText(o);
  const added = o.columns.filter((c) => addedLater(o, c)).map((c) => `, ${c.decl}`);
  return `${created.slice(0, -1)}${added.join("")})`;
}

/** The objects a current file holds, in creation order. */
function finalSchemaObjects(): SchemaObject[] {
  return schemaObjects.filter((o) => o.kind === "table" || o.dropped === undefined);
}

/** The whole current schema as one SQL text with CR LF line ends, as scripts/dump-schema prints it. */
export function finalSchemaSql(): string {
  const lines = [
    "-- Generated by scripts/dump-schema from src/core/schema: do not edit.",
    ...finalSchemaObjects().map((o) => `${finalSql(o)};`),
    `PRAGMA user_version = ${schemaVersion};`,
  ];
  return lines.join("\n").replace(/\n/g, "\r\n");
}

/** Sets every account's cached balance from its transactions. */
export const recomputeCachedBalancesSql =
  "UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = accounts.id), 0)";

/** One row whose `d` is the file's earliest transaction date, NULL when there is none. */
export const firstTxnDateSql =
  "SELECT MIN((SELECT MIN(t.date) FROM transactions t WHERE t.account_id = a.id)) AS d FROM accounts a";
