import initSqlJs from "sql.js";
import { describe, expect, it } from "vitest";
import { createAccount } from "./accounts";
import { ensureCategoryPath } from "./categories";
import type { Db } from "./db";
import { NameIdCache } from "./nameIdCache";
import { openDb } from "./openDb";
import { registerRows } from "./register";
import { searchParams, searchRegister } from "./registerSearch";
import { registerColumns } from "./register";
import { StatementBatch } from "./statementBatch";
import { pushTransaction } from "./pushTransaction";
import { saveTransaction } from "./transactions";
import { driverFactories, hostRulesDriver, roundCountingDriver } from "../platform/testSupport";

/** `count` transactions, one a day from 2020-01-01, of 1..count cents, odd ones spent at "Grocer". */
async function history(db: Db, accountId: number, count: number) {
  await db.tx(async (t) => {
    const bulk = new StatementBatch(t);
    const payees = new NameIdCache(bulk);
    for (let i = 1; i <= count; i++) {
      const date = new Date(Date.UTC(2020, 0, i)).toISOString().slice(0, 10);
      const payeeId = await payees.get(i % 2 ? "Grocer" : "Employer");
      await pushTransaction(bulk, { accountId, date, memo: `entry ${i}`, splits: [{ amount: i % 2 ? -i : i }] }, payeeId);
    }
    await bulk.flush();
  });
}

describe.each(driverFactories)("register rows on the $name road", ({ open }) => {
  it("reads the newest rows of a long history with full-history balances", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    await history(db, account, 3000);
    const all = await registerRows(db, account);
    const newest = await registerRows(db, account, { limit: 2500 });
    expect(all).toHaveLength(3000);
    expect(newest).toHaveLength(2500);
    expect(newest.map((r) => [r.id, r.balance])).toEqual(all.slice(500).map((r) => [r.id, r.balance]));
    const cached = (await db.get<{ b: number }>("SELECT balance_cached AS b FROM accounts WHERE id = ?", [account]))!.b;
    expect(newest.at(-1)!.balance).toBe(cached);
    const oldest501 = all.slice(0, 501).reduce((s, r) => s + r.amount, 0);
    expect(newest[0].balance).toBe(oldest501);
    expect(Object.keys(newest[0]).sort()).toEqual(
      ["id", "account_id", "date", "num", "payee", "memo", "amount", "status", "inv_id", "tags", "balance", "splits"].sort(),
    );
  });

  it("answers the newest matches with their unfiltered balances and the full count", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    await history(db, account, 3000);
    const all = await registerRows(db, account);
    const balanceOf = new Map(all.map((r) => [r.id, r.balance]));
    const found = await searchRegister(db, account, "  GROCER ", {});
    expect(found.total).toBe(1500);
    expect(found.rows).toHaveLength(1500);
    const limited = await searchRegister(db, account, "entry", {}, 2500);
    expect(limited.total).toBe(3000);
    expect(limited.rows.map((r) => r.id)).toEqual(all.slice(500).map((r) => r.id));
    for (const result of [found, limited]) {
      for (const row of result.rows) expect(row.balance).toBe(balanceOf.get(row.id));
    }
    expect(await searchRegister(db, account, "nothing like this", {})).toEqual({ rows: [], total: 0 });
  });

  it("matches amounts by their displayed text only when the text has a digit", async () => {
    const db = await openDb(await open());
    const usd = await createAccount(db, { name: "Checking", type: "checking" });
    const yen = await createAccount(db, { name: "Yen", type: "cash", currency: "JPY" });
    for (const amount of [123456, -123456, 99]) await saveTransaction(db, { accountId: usd, date: "2024-01-01", splits: [{ amount }] });
    await saveTransaction(db, { accountId: yen, date: "2024-01-01", splits: [{ amount: 1234567 }] });
    expect((await searchRegister(db, usd, "1,234", {})).total).toBe(2);
    expect((await searchRegister(db, usd, "0.99", {})).total).toBe(1);
    expect((await searchRegister(db, yen, "1,234,567", {})).total).toBe(1);
    expect((await searchRegister(db, usd, ",", {})).total).toBe(0);
    expect((await searchRegister(db, yen, "1,234,567", { currency: "JPY" })).total).toBe(1);
  });

  it("finds a long text in any script, and refuses in words a search past its bound", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    const texts = ["ж".repeat(150), "日本".repeat(50), "λ".repeat(200), "é".repeat(128), "語".repeat(1000), "a_%".repeat(100)];
    const ids: number[] = [];
    for (const text of texts) ids.push(await saveTransaction(db, { accountId: account, date: "2024-01-01", memo: `Paid ${text} in full`, splits: [{ amount: -5 }] }));
    // Each text but its last character, in a memo of its own: a search for the whole text finds only its entry.
    for (const text of texts) await saveTransaction(db, { accountId: account, date: "2024-01-02", memo: text.slice(0, -1), splits: [{ amount: -5 }] });
    for (const [i, text] of texts.entries()) {
      const found = await searchRegister(db, account, text, {});
      expect(found.rows.map((r) => r.id), text).toEqual([ids[i]]);
    }
    await expect(searchRegister(db, account, "語".repeat(1001), {})).rejects.toThrow("A search can be at most 1,000 characters");
  });

  it("finds splits, categories, transfer accounts and tags through the options", async () => {
    const db = await openDb(await open());
    const checking = await createAccount(db, { name: "Checking", type: "checking" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const food = await ensureCategoryPath(db, "Food:Groceries");
    const split = await saveTransaction(db, {
      accountId: checking,
      date: "2024-01-02",
      splits: [
        { categoryId: food, amount: -100 },
        { amount: -200, memo: "Deposit slip" },
      ],
    });
    const transfer = await saveTransaction(db, { accountId: checking, date: "2024-01-03", splits: [{ transferAccountId: savings, amount: -300 }] });
    const tagged = await saveTransaction(db, { accountId: checking, date: "2024-01-04", splits: [{ amount: -5 }], tags: ["Holiday"] });
    const ids = async (q: string, options = {}) => (await searchRegister(db, checking, q, options)).rows.map((r) => r.id);
    expect(await ids("groc", { catIds: [food] })).toEqual([split]);
    expect(await ids("slip")).toEqual([split]);
    expect(await ids("split", { splitWord: true })).toEqual([split]);
    expect(await ids("[sav", { acctIds: [savings] })).toEqual([transfer]);
    expect(await ids("holi")).toEqual([tagged]);
    const [row] = (await searchRegister(db, checking, "holi", {})).rows;
    expect(row.tags).toBe("Holiday");
    expect(row.splits).toEqual([expect.objectContaining({ txn_id: tagged, amount: -5 })]);
  });

  it("gives an inline transaction one synthetic split and orders equal dates by id", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    const food = await ensureCategoryPath(db, "Food");
    const inline = await db.insert("INSERT INTO transactions (account_id, date, amount, inl, category_id) VALUES (?, '2024-01-01', -700, 1, ?)", [
      account,
      food,
    ]);
    await db.run("UPDATE accounts SET balance_cached = -700 WHERE id = ?", [account]);
    const later = await saveTransaction(db, { accountId: account, date: "2024-01-01", splits: [{ amount: 50 }] });
    for (const rows of [await registerRows(db, account), await registerRows(db, account, { limit: 10 })]) {
      expect(rows.map((r) => [r.id, r.balance])).toEqual([
        [inline, -700],
        [later, -650],
      ]);
      expect(rows[0].splits).toEqual([
        { id: -inline, txn_id: inline, category_id: food, transfer_account_id: null, link_split_id: null, memo: null, amount: -700 },
      ]);
      expect(rows[0]).not.toHaveProperty("inl");
      expect(rows[0]).not.toHaveProperty("inl_cat");
    }
  });
});

// The search statement in its plainest form: containment by instr over the name keys, and each shown
// row's balance joined from a running sum over every transaction since the page's oldest date. The
// reference the faster statement must answer exactly, amounts looked at for every text with a
// digit (a currency of two digits).
const referenceSearchSql = () =>
  [
    "WITH m AS MATERIALIZED (SELECT t.id FROM transactions t WHERE t.account_id = ?1 AND (",
    "t.payee_id IN (SELECT id FROM payees WHERE instr(name_key(name), ?2))",
    "OR instr(name_key(coalesce(t.memo, '')), ?2) OR instr(name_key(coalesce(t.num, '')), ?2)",
    "OR (?8 AND instr(printf('%,d.%02d', abs(t.amount) / 100, abs(t.amount) % 100), ?2))",
    "OR (t.inl AND t.category_id IN (SELECT value FROM json_each(?3)))",
    "OR t.id IN (SELECT s.txn_id FROM splits s WHERE s.category_id IN (SELECT value FROM json_each(?3))",
    "OR s.transfer_account_id IN (SELECT value FROM json_each(?4)) OR instr(name_key(coalesce(s.memo, '')), ?2))",
    "OR t.id IN (SELECT x.txn_id FROM txn_tags x JOIN tags g ON g.id = x.tag_id WHERE instr(name_key(g.name), ?2))",
    "OR (?5 AND t.id IN (SELECT txn_id FROM splits GROUP BY txn_id HAVING COUNT(*) > 1))",
    "OR (?6 AND t.inv_id IS NOT NULL))),",
    "page AS (SELECT t.id, t.date FROM transactions t WHERE t.id IN (SELECT id FROM m) ORDER BY t.date DESC, t.id DESC LIMIT ?7),",
    "tail AS (SELECT t.id, SUM(t.amount) OVER (ORDER BY t.date DESC, t.id DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS later",
    "FROM transactions t WHERE t.account_id = ?1 AND t.date >= (SELECT MIN(date) FROM page))",
    `SELECT ${registerColumns}, (SELECT balance_cached FROM accounts WHERE id = ?1) - COALESCE(tail.later, 0) AS balance,`,
    "(SELECT COUNT(*) FROM m) AS total",
    "FROM page JOIN transactions t ON t.id = page.id JOIN tail ON tail.id = t.id LEFT JOIN payees p ON p.id = t.payee_id",
    "ORDER BY t.date, t.id",
  ].join(" ");

/** A pseudo-random file: two accounts, many transactions a day, splits, transfers both ways and tags. */
async function generatedBooks(db: Db) {
  let seed = 7;
  const next = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor(seed / 65536) % n;
  };
  const checking = await createAccount(db, { name: "Checking", type: "checking" });
  const savings = await createAccount(db, { name: "Savings", type: "savings" });
  const food = await ensureCategoryPath(db, "Food:Groceries");
  const rent = await ensureCategoryPath(db, "Rent");
  await db.tx(async (t) => {
    const bulk = new StatementBatch(t);
    const payees = new NameIdCache(bulk);
    const tags = new NameIdCache(bulk, "tags");
    for (let i = 0; i < 1200; i++) {
      const accountId = next(4) === 0 ? savings : checking;
      const date = new Date(Date.UTC(2023, 0, 1 + next(300))).toISOString().slice(0, 10);
      const amount = (next(2) ? -1 : 1) * (next(30000) * 10 + next(10) + 1);
      const kind = next(10);
      const splits =
        kind === 0
          ? [{ transferAccountId: accountId === checking ? savings : checking, amount }]
          : kind === 1
            ? [
                { categoryId: food, amount: Math.trunc(amount / 3), memo: `part ${i}` },
                { categoryId: rent, amount: amount - Math.trunc(amount / 3) },
              ]
            : [{ categoryId: next(2) ? food : rent, amount }];
      const payeeId = await payees.get(["Grocer", "Landlord", "Employer", "Cafe 7"][next(4)]);
      const tagIds = next(8) === 0 ? await tags.all(["Holiday"]) : [];
      const memo = [null, `entry ${i}`, `Entry ${i}`, "50% off", "a_b", "back\\slash", "Café ÉTÉ"][next(7)];
      await pushTransaction(bulk, { accountId, date, memo, splits }, payeeId, tagIds);
    }
    await bulk.flush();
  });
  await db.exec("UPDATE accounts SET balance_cached = COALESCE((SELECT SUM(amount) FROM transactions t WHERE t.account_id = accounts.id), 0)");
  return { checking, savings, food, rent };
}

describe.each(driverFactories)("the register search on the $name road", ({ open }) => {
  it("answers exactly what the first form of its statement answered", async () => {
    const db = await openDb(await open());
    const { checking, savings, food } = await generatedBooks(db);
    const cases: [number, string, object, number][] = [
      [checking, "grocer", {}, 2500],
      [checking, "grocer", {}, 40],
      [checking, "grocer", {}, 1],
      [checking, "landlord", {}, 3],
      [savings, "holi", {}, 5],
      [checking, "entry 1", {}, 100],
      [checking, "7", {}, 2500],
      [checking, "1,2", {}, 60],
      [checking, "cafe 7", {}, 2500],
      [checking, "holi", {}, 2500],
      [checking, "part", {}, 2500],
      [checking, "groc", { catIds: [food] }, 30],
      [checking, "split", { splitWord: true }, 2500],
      [checking, "[sav", { acctIds: [savings] }, 2500],
      [savings, "e", {}, 75],
      [savings, "nothing like this", {}, 2500],
      [checking, "%", {}, 2500],
      [checking, "a_b", {}, 2500],
      [checking, "_", {}, 2500],
      [checking, "\\", {}, 2500],
      [checking, "é", {}, 2500],
      [checking, "été", {}, 2500],
    ];
    for (const [account, q, options, limit] of cases) {
      const params = searchParams(account, q, options, limit, q).slice(0, 8);
      params[7] = /\d/.test(q) ? 1 : 0;
      const reference = await db.query<{ total: number; id: number }>(referenceSearchSql(), params);
      const found = await searchRegister(db, account, q, options, limit);
      expect(found.total, q).toBe(reference[0]?.total ?? 0);
      expect(
        found.rows.map(({ splits: _splits, ...row }) => row),
        q,
      ).toEqual(reference.map(({ total: _total, inl: _inl, inl_cat: _cat, ...row }: Record<string, unknown>) => row));
    }
  });
});

describe("the register's search on the host road", () => {
  it("reads the matches and their splits in two rounds when the account's currency is known", async () => {
    const driver = roundCountingDriver(hostRulesDriver(new (await initSqlJs()).Database()));
    const db = await openDb(driver);
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    await history(db, account, 6);
    const before = driver.rounds;
    expect((await searchRegister(db, account, "grocer", { currency: "USD" })).total).toBe(3);
    expect(driver.rounds - before).toBe(2);
  });
});
