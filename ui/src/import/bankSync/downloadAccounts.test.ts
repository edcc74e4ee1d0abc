import { describe, expect, it } from "vitest";
import { updateAccount } from "../../core/accounts";
import type { Db } from "../../core/db";
import type { DbDriver } from "../../core/dbDriver";
import { openDb } from "../../core/openDb";
import { saveTransaction } from "../../core/transactions";
import { installUndo } from "../../core/undoLog";
import { driverFactories, fileContent } from "../../platform/testSupport";
import type { SimplefinAccount, SimplefinAccountSet, SimplefinTransaction } from "../../platform/simplefinAccounts";
import type { ParsedImport } from "../parsedImport";
import { otherBankAccountQuestion } from "../bankIdentities";
import { setEntryIncluded, setNewAccount } from "../previewEdits";
import { commitReadPreview, readPreview } from "../previewReading";
import { simplefinToParsedImport } from "./simplefinImport";

const day = (date: string) => Date.parse(`${date}T12:00:00Z`) / 1000;
const posted = (id: string, date: string, amount: string, payee: string): SimplefinTransaction => ({ id, posted: day(date), amount, payee });
const bankAccount = (fields: SimplefinAccount): SimplefinAccount => ({ currency: "USD", balance: "0", "balance-date": day("2024-03-31"), transactions: [], ...fields });
const download = (set: SimplefinAccountSet): ParsedImport => ({ ...simplefinToParsedImport(set), downloadedAt: day("2024-03-31") });

async function books(open: () => Promise<DbDriver>): Promise<Db> {
  const db = await openDb(await open());
  await installUndo(db);
  return db;
}

const importInto = async (db: Db, parsed: ParsedImport, targets?: (number | null)[]) => commitReadPreview(db, await readPreview(db, parsed, targets));

const accountsHeld = (db: Db) =>
  db.query("SELECT a.name, COUNT(t.id) AS entries, a.balance_cached AS balance FROM accounts a LEFT JOIN transactions t ON t.account_id = a.id GROUP BY a.id ORDER BY a.id");

describe.each(driverFactories)("the accounts of a bank download on the $name road", ({ open }) => {
  const twins = (ids: [string, string]) =>
    download({
      connections: [{ conn_id: "c1", name: "Twin Bank" }],
      accounts: [
        bankAccount({ id: ids[0], name: "Checking", conn_id: "c1", balance: "10.00", transactions: [posted("t1", "2024-03-01", "10.00", "In")] }),
        bankAccount({ id: ids[1], name: "Checking", conn_id: "c1", balance: "20.00", transactions: [posted("t2", "2024-03-02", "20.00", "In")] }),
      ],
    });

  it.each([
    ["ends of their ids", ["acc-1111", "acc-2222"], ["Twin Bank – Checking …1111", "Twin Bank – Checking …2222"]],
    ["whole ids where those ends agree", ["a-1111", "b-1111"], ["Twin Bank – Checking …a-1111", "Twin Bank – Checking …b-1111"]],
  ] as const)("of one name are told apart by the %s, each into an account of its own, again next time", async (_, ids, names) => {
    const db = await books(open);
    expect(await importInto(db, twins([...ids]))).toMatchObject({ accountsCreated: 2, transactions: 2 });
    const held = [
      { name: names[0], entries: 1, balance: 1000 },
      { name: names[1], entries: 1, balance: 2000 },
    ];
    expect(await accountsHeld(db)).toEqual(held);
    expect(await importInto(db, twins([...ids]))).toMatchObject({ accountsCreated: 0, transactions: 0, skipped: 2 });
    expect(await accountsHeld(db)).toEqual(held);
  });

  it("are never merged into one new account under one name: the import says so and writes nothing", async () => {
    const db = await books(open);
    const read = await readPreview(db, twins(["acc-1111", "acc-2222"]));
    const sameName = setNewAccount(setNewAccount(read.value, 0, { name: "Checking" }), 1, { name: "checking" });
    const before = await fileContent(db);
    await expect(commitReadPreview(db, { ...read, value: sameName })).rejects.toThrow(
      "Two accounts of the file would go into one new account named checking: give one of them another name",
    );
    expect(await fileContent(db)).toEqual(before);
  });

  // Protocol version 2 names the connection; version 1, answered when the version probe fails, names the bank's domain.
  const everyday = (fields: Partial<SimplefinAccount>, transactions: SimplefinTransaction[]): SimplefinAccountSet => ({
    connections: [{ conn_id: "CON-1", name: "Bank X" }],
    accounts: [bankAccount({ id: "chk", name: "Everyday", conn_id: "CON-1", transactions, ...fields })],
  });
  const booked = [posted("t1", "2024-03-01", "-12.34", "Coffee House"), posted("t2", "2024-03-02", "2500.00", "Payroll")];
  const versionOne = { conn_id: undefined, org: { domain: "bankx.example", name: "Bank X" } };

  it.each([
    ["in the older protocol's form, under another connection key", everyday({}, booked), everyday(versionOne, booked)],
    ["in the newer protocol's form after the older one's", everyday(versionOne, booked), everyday({}, booked)],
  ])("go to the renamed account that received them, %s", async (_, first, again) => {
    const db = await books(open);
    const { accountIds } = await importInto(db, download(first));
    await updateAccount(db, accountIds[0], { name: "Everyday" });

    const [account] = (await readPreview(db, download(again))).value.accounts;
    expect(account.targetId).toBe(accountIds[0]);
    expect(account.txns.map((t) => t.status)).toEqual(["duplicate", "duplicate"]);
    expect(await importInto(db, download(again))).toMatchObject({ accountsCreated: 0 });
    expect(await accountsHeld(db)).toEqual([{ name: "Everyday", entries: 2, balance: 248766 }]);
    // Both keys lead there from now on.
    expect((await readPreview(db, download(first))).value.accounts[0].targetId).toBe(accountIds[0]);
    expect((await readPreview(db, download(again))).value.accounts[0].targetId).toBe(accountIds[0]);
  });

  // Account ids are unique within their connection, entry ids within their account: a second bank's
  // account "1", or a second account at one bank, is a bank account of its own.
  const bankOf = (conn: string, bank: string, accounts: [string, string, SimplefinTransaction[]][]): SimplefinAccountSet => ({
    connections: [{ conn_id: conn, name: bank }],
    accounts: accounts.map(([id, name, transactions]) => bankAccount({ id, name, conn_id: conn, transactions })),
  });
  const joined = (...sets: SimplefinAccountSet[]): SimplefinAccountSet => ({
    connections: sets.flatMap((set) => set.connections ?? []),
    accounts: sets.flatMap((set) => set.accounts ?? []),
  });
  const alpha = bankOf("conn-alpha", "Alpha Bank", [["1", "Checking", [posted("t1", "2024-03-01", "100.00", "Deposit"), posted("t2", "2024-03-02", "-10.00", "Fee")]]]);
  const beta = bankOf("conn-beta", "Beta Bank", [["1", "Checking", [posted("t1", "2024-03-03", "-55.00", "Beta rent")]]]);
  const checking = bankOf("conn-n", "Number Bank", [["acc-1111", "Checking", [posted("1", "2024-03-01", "100.00", "Deposit"), posted("2", "2024-03-02", "-10.00", "Fee")]]]);
  const savings = bankOf("conn-n", "Number Bank", [["acc-2222", "Savings", [posted("1", "2024-03-03", "500.00", "Transfer in")]]]);
  const alphaHeld = { name: "Alpha Bank – Checking", entries: 2, balance: 9000 };
  const checkingHeld = { name: "Number Bank – Checking", entries: 2, balance: 9000 };
  it.each([
    ["a second bank's account of the same id, alone in a later download", alpha, beta, [alphaHeld, { name: "Beta Bank – Checking", entries: 1, balance: -5500 }]],
    ["a second bank's account of the same id, beside the first's in one download", alpha, joined(alpha, beta), [alphaHeld, { name: "Beta Bank – Checking", entries: 1, balance: -5500 }]],
    ["a second bank's account of the same id, before the first's in one download", alpha, joined(beta, alpha), [alphaHeld, { name: "Beta Bank – Checking", entries: 1, balance: -5500 }]],
    ["a second account of the same bank, whose entries are numbered as the first's", checking, savings, [checkingHeld, { name: "Number Bank – Savings", entries: 1, balance: 50000 }]],
    ["a second account of the same bank, beside the first in one download", checking, joined(checking, savings), [checkingHeld, { name: "Number Bank – Savings", entries: 1, balance: 50000 }]],
  ])("go into an account of their own: %s, again next time", async (_, first, second, held) => {
    const db = await books(open);
    await importInto(db, download(first));
    for (const again of [1, 2]) {
      const read = await readPreview(db, download(second));
      const shown = read.value.accounts.map((a) => [a.name, a.targetId === undefined, a.txns.map((t) => t.status).join()]);
      const isNew = (name: string) => again === 1 && !name.startsWith(held[0].name);
      expect(shown).toEqual(read.value.accounts.map((a) => [a.name, isNew(a.name), a.txns.map(() => (isNew(a.name) ? "new" : "duplicate")).join()]));
      expect(await otherBankAccountQuestion(db, read.value)).toBeNull();
      await commitReadPreview(db, read);
      expect(await accountsHeld(db)).toEqual(held);
    }
  });

  // One entry of another bank account may equal a booked one by chance (the same id, day and amount):
  // only that entry is taken as booked there, never the others whose ids alone are booked there.
  const numberBank = bankOf("conn-n", "Number Bank", [["acc-1111", "Checking", [posted("1", "2024-03-01", "-10.00", "Fee"), posted("2", "2024-03-02", "100.00", "Deposit")]]]);
  const oneEqual = (id: string, first: SimplefinTransaction) => [id, "Checking", [first, posted("2", "2024-03-02", "100.00", "Deposit")]] as [string, string, SimplefinTransaction[]];
  it.each([
    ["another bank's account", bankOf("conn-fee", "Fee Bank", [oneEqual("f-1", posted("1", "2024-03-01", "-5.00", "Monthly fee"))]), "Fee Bank – Checking"],
    ["a third account of the same bank", bankOf("conn-n", "Number Bank", [oneEqual("acc-3333", posted("1", "2024-03-05", "300.00", "Deposit"))]), "Number Bank – Checking …3333"],
  ])("keep the other entries of %s new beside one equal to a booked entry", async (_, other, name) => {
    const db = await books(open);
    await importInto(db, download(numberBank));
    const read = await readPreview(db, download(joined(numberBank, other)));
    const [, account] = read.value.accounts;
    expect([account.name, account.targetId]).toEqual([name, undefined]);
    expect(account.txns.map((t) => `${t.status} ${t.note ?? ""}`.trim())).toEqual(["new", "duplicate Same bank transaction id, booked in Number Bank – Checking"]);
    expect(await commitReadPreview(db, read)).toMatchObject({ accountsCreated: 1, transactions: 1 });
  });

  // Two logins at one bank, each with an account "1": the newer form names each login's connection,
  // the older form (after a failed version probe) only the bank's organisation.
  const alphaLogins = (older: boolean): SimplefinAccountSet => {
    const logins = [bankOf("conn-a1", "Alpha Bank", [["1", "Checking", [posted("t1", "2024-03-01", "100.00", "Deposit")]]]), bankOf("conn-a2", "Alpha Bank", [["1", "Checking", [posted("t1", "2024-03-01", "-40.00", "Fee")]]])];
    const set = joined(...logins);
    return older ? { accounts: (set.accounts as SimplefinAccount[]).map((a) => ({ ...a, conn_id: undefined, org: { domain: "alpha.example", name: "Alpha Bank" } })) } : set;
  };
  it("never go into one account for two logins at one bank: an account of its own for each in the newer form, again next time", async () => {
    const db = await books(open);
    const held = [
      { name: "Alpha Bank – Checking …1 (conn-a1)", entries: 1, balance: 10000 },
      { name: "Alpha Bank – Checking …1 (conn-a2)", entries: 1, balance: -4000 },
    ];
    expect(await importInto(db, download(alphaLogins(false)))).toMatchObject({ accountsCreated: 2, transactions: 2 });
    expect(await accountsHeld(db)).toEqual(held);
    expect(await importInto(db, download(alphaLogins(false)))).toMatchObject({ accountsCreated: 0, transactions: 0, skipped: 2 });
    expect(await accountsHeld(db)).toEqual(held);
  });

  it("never go into one account for two logins at one bank: refused in the older form, which cannot tell them apart", async () => {
    const db = await books(open);
    await importInto(db, download(alphaLogins(false)));
    const before = await fileContent(db);
    const attempt = async () => importInto(db, download(alphaLogins(true)));
    await expect(attempt()).rejects.toThrow(
      "SimpleFIN listed two accounts of Alpha Bank under one id (1), as it does for two logins at one bank when its answer comes in the older form: this download cannot tell them apart, so nothing of it was taken. Download again.",
    );
    expect(await fileContent(db)).toEqual(before);
  });

  it("find two banks that both number their account 1 again in the older form, each by its bank", async () => {
    const db = await books(open);
    const { accountIds } = await importInto(db, download(joined(alpha, beta)));
    const olderForm = (set: SimplefinAccountSet, domain: string, name: string) =>
      (set.accounts as SimplefinAccount[]).map((a) => ({ ...a, conn_id: undefined, org: { domain, name } }));
    const older = download({ accounts: [...olderForm(alpha, "alpha.example", "Alpha Bank"), ...olderForm(beta, "beta.example", "Beta Bank")] });
    for (const again of [1, 2]) {
      const read = await readPreview(db, older);
      expect(read.value.accounts.map((a) => [a.targetId, a.txns.map((t) => t.status).join()]), `download ${again}`).toEqual([
        [accountIds[0], "duplicate,duplicate"],
        [accountIds[1], "duplicate"],
      ]);
      expect(await commitReadPreview(db, read)).toMatchObject({ accountsCreated: 0, transactions: 0 });
    }
  });

  it("take a bank account under another account id for another, its entries the books hold shown where they are", async () => {
    const db = await books(open);
    const { accountIds } = await importInto(db, download(everyday({}, booked)));
    await updateAccount(db, accountIds[0], { name: "Everyday" });
    const renumbered = download(everyday({ ...versionOne, id: "chk-2" }, [...booked, posted("t3", "2024-03-03", "-5.00", "Kiosk")]));
    const [account] = (await readPreview(db, renumbered)).value.accounts;
    expect(account.targetId).toBeUndefined();
    expect(account.txns.map((t) => `${t.status} ${t.note ?? ""}`.trim())).toEqual([
      "duplicate Same bank transaction id, booked in Everyday",
      "duplicate Same bank transaction id, booked in Everyday",
      "new",
    ]);
  });

  it("keep a person's correction: only what the bank changed since the import is a change", async () => {
    const db = await books(open);
    const coffee = (amount: string) => download(everyday({}, [posted("c-1", "2024-03-01", amount, "Coffee House")]));
    const { accountIds } = await importInto(db, coffee("-12.34"));
    const [{ id }] = await db.query<{ id: number }>("SELECT id FROM transactions");
    const correct = (amount: number) => saveTransaction(db, { id, accountId: accountIds[0], date: "2024-03-01", payee: "Coffee House", splits: [{ amount }] });
    const amountBooked = async () => (await db.get<{ amount: number }>("SELECT amount FROM transactions WHERE id = ?", [id]))?.amount;
    const shown = async (amount: string) => (await readPreview(db, coffee(amount))).value.accounts[0].txns.map((t) => [t.status, t.include, t.note]);

    await correct(-1500);
    expect(await shown("-12.34")).toEqual([["duplicate", false, "Same bank transaction id"]]);
    await importInto(db, coffee("-12.34"));
    expect(await amountBooked()).toBe(-1500);

    // The bank changes its figure after the person's: both are named, and taking the bank's is a choice.
    expect(await shown("-12.99")).toEqual([["changed", false, "booked -15.00 by hand; the bank now says -12.99"]]);
    await importInto(db, coffee("-12.99"));
    expect(await amountBooked()).toBe(-1500);
    const read = await readPreview(db, coffee("-12.99"));
    await commitReadPreview(db, { ...read, value: setEntryIncluded(read.value, 0, "txns", 0, true) });
    expect(await amountBooked()).toBe(-1299);
    await correct(-1600);
    expect(await shown("-12.99")).toEqual([["duplicate", false, "Same bank transaction id"]]);
    // Booked by hand as the bank now says it: nothing to take.
    await correct(-1700);
    expect(await shown("-17.00")).toEqual([["duplicate", false, "Same bank transaction id"]]);
  });

  // Imported on 2024-03-01 at -12.34; the person changed one figure, then the bank another.
  it.each([
    ["its amount", "2024-03-01", -1500, ["2024-03-02", "-12.34"], "booked -15.00 by hand; the bank now says 2024-03-02, -12.34"],
    ["its date", "2024-03-02", -1234, ["2024-03-01", "-13.50"], "booked 2024-03-02 by hand; the bank now says 2024-03-01, -13.50"],
  ])("name what a person changed, %s, when the bank then changes another figure of the entry", async (_, date, amount, [bankDate, bankAmount], note) => {
    const db = await books(open);
    const coffee = (date: string, amount: string) => download(everyday({}, [posted("c-1", date, amount, "Coffee House")]));
    const { accountIds } = await importInto(db, coffee("2024-03-01", "-12.34"));
    const [{ id }] = await db.query<{ id: number }>("SELECT id FROM transactions");
    await saveTransaction(db, { id, accountId: accountIds[0], date, payee: "Coffee House", memo: "with tip", splits: [{ amount }] });
    const [item] = (await readPreview(db, coffee(bankDate, bankAmount))).value.accounts[0].txns;
    expect([item.status, item.include, item.note]).toEqual(["changed", false, note]);
  });

  it("of a download of many are read against the books in proportion to their number, in as many queries, each entry found booked", async () => {
    const many = (n: number) =>
      download({
        connections: [{ conn_id: "m", name: "Many Bank" }],
        accounts: Array.from({ length: n }, (_, i) =>
          bankAccount({ id: `a-${i}`, name: `Account ${i}`, conn_id: "m", balance: "-1.00", transactions: [posted(`t-${i}`, "2024-03-01", "-1.00", "Shop")] }),
        ),
      });
    /** The queries and rows the preview of a second download of n accounts reads from the books. */
    const read = async (n: number) => {
      const driver = await open();
      const counted = { queries: 0, rows: 0 };
      const counting: DbDriver = {
        ...driver,
        query: async (sql, params) => {
          const rows = await driver.query(sql, params);
          counted.queries++;
          counted.rows += rows.length;
          return rows;
        },
      };
      const db = await books(async () => counting);
      await importInto(db, many(n));
      Object.assign(counted, { queries: 0, rows: 0 });
      const { value } = await readPreview(db, many(n));
      expect(value.accounts.map((a) => a.txns.map((t) => [t.status, t.note]))).toEqual(Array.from({ length: n }, () => [["duplicate", "Same import fingerprint"]]));
      return counted;
    };
    const [some, twice] = [await read(20), await read(40)];
    expect(twice.queries).toBe(some.queries);
    expect(twice.rows).toBeLessThanOrEqual(2.2 * some.rows);
  });
});
