import { describe, expect, it } from "vitest";
import { keepExternalId } from "../core/accountExternalIds";
import { createAccount } from "../core/accounts";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { openDb } from "../core/openDb";
import { balanceDifference } from "../core/reconcile";
import { installUndo } from "../core/undoLog";
import { driverFactories, fileContent } from "../platform/testSupport";
import { simplefinToParsedImport } from "./bankSync/simplefinImport";
import { keepBankConnections } from "./bankConnections";
import { otherBankAccountQuestion } from "./bankIdentities";
import { commitImportPreview } from "./commitImport";
import { parseImportText } from "./importFormat";
import { matchImportAccounts, previewImport } from "./importPreview";
import type { ParsedImport } from "./parsedImport";
import { commitReadPreview, readPreview } from "./previewReading";

const day = (date: string) => Date.parse(`${date}T12:00:00Z`) / 1000;

/** A download of Bank X's account "Checking" (id chk) with three entries. */
const download = (): ParsedImport => ({
  ...simplefinToParsedImport({
    connections: [{ conn_id: "c1", name: "Bank X" }],
    accounts: [
      {
        id: "chk", name: "Checking", conn_id: "c1", currency: "USD", balance: "1243.83", "balance-date": day("2024-03-31"),
        transactions: [
          { id: "t1", posted: day("2024-03-01"), amount: "1300.00", payee: "Payroll" },
          { id: "t2", posted: day("2024-03-02"), amount: "-12.34", payee: "Coffee House" },
          { id: "t3", posted: day("2024-03-03"), amount: "-43.83", payee: "Grocer" },
        ],
      },
    ],
  }),
  downloadedAt: day("2024-03-31"),
});

/** A card statement in OFX, as a bank's web site hands it out. */
const cardFile = (): ParsedImport =>
  parseImportText(
    "ofx",
    [
      "OFXHEADER:100", "DATA:OFXSGML", "", "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CURDEF>USD",
      "<CCACCTFROM><ACCTID>4111222233334444</CCACCTFROM><BANKTRANLIST>",
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240301<TRNAMT>-12.34<FITID>F1<NAME>Coffee House</STMTTRN>",
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240302<TRNAMT>-43.83<FITID>F2<NAME>Grocer</STMTTRN>",
      "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>",
    ].join("\r\n"),
  );

async function books(open: () => Promise<DbDriver>): Promise<Db> {
  const db = await openDb(await open());
  await installUndo(db);
  return db;
}

/** Reads the preview as the import view does, into the given targets or the proposed ones, and commits it. */
async function importInto(db: Db, parsed: ParsedImport, targets?: (number | null)[]) {
  return commitReadPreview(db, await readPreview(db, parsed, targets));
}

const statuses = async (db: Db, parsed: ParsedImport) =>
  (await readPreview(db, parsed)).value.accounts.map((a) => ({ targetId: a.targetId, statuses: [...new Set(a.txns.map((t) => t.status))] }));

describe.each(driverFactories)("an account chosen by hand on the $name road", ({ open }) => {
  it.each([
    ["a bank download", download, "My Checking", "checking"],
    ["a card's OFX file", cardFile, "Visa", "credit"],
  ] as const)("receives %s from then on: the next one goes there with every entry a duplicate", async (_, read, name, type) => {
    const db = await books(open);
    const mine = await createAccount(db, { name, type });
    expect((await readPreview(db, read())).value.accounts[0].targetId).toBeUndefined();
    expect(await importInto(db, read(), [mine])).toMatchObject({ accountsCreated: 0 });
    const booked = await fileContent(db);

    expect(await statuses(db, read())).toEqual([{ targetId: mine, statuses: ["duplicate"] }]);
    expect(await importInto(db, read())).toMatchObject({ accountsCreated: 0, transactions: 0 });
    expect(await fileContent(db)).toEqual(booked);
  });

  it("is asked about first when it receives another bank account already, and never about the same one under another key", async () => {
    const db = await books(open);
    const visa = await createAccount(db, { name: "Visa", type: "credit", externalId: "5500000000001111" });
    const mine = await createAccount(db, { name: "My Checking", type: "checking" });
    // As a download in the older protocol's form left it.
    await keepExternalId(db, mine, "sfin:bankx.example:chk");
    await keepBankConnections(db, { ...download(), accounts: [{ ...download().accounts[0], connection: { key: "bankx.example", bank: "Bank X", byOrganisation: true } }] });
    const question = async (parsed: ParsedImport, targets: number[]) => otherBankAccountQuestion(db, await previewImport(db, parsed, targets));
    expect(await question(cardFile(), [visa])).toBe(
      "“Visa” already receives the downloads or files of another bank account, and would receive those of Card …4444 too.\nImport anyway? (Cancel to choose another target.)",
    );
    expect(await question(download(), [mine])).toBeNull();
    const twoCards = { ...cardFile(), accounts: [...cardFile().accounts, { ...cardFile().accounts[0], externalId: "4000000000009999", name: "Card …9999" }] };
    const fresh = await createAccount(db, { name: "Cards", type: "credit" });
    expect(await question(twoCards, [fresh, fresh])).toMatch(/^“Cards” already receives the downloads or files of another bank account, and would receive those of Card …9999 too\./);
  });
});

/** A bank's OFX statement of one account, its entries numbered within it as the bank numbers them. */
const bankFile = (account: string, type: string, entries: [string, string, string][]): ParsedImport =>
  parseImportText(
    "ofx",
    [
      "OFXHEADER:100", "DATA:OFXSGML", "", "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD",
      `<BANKACCTFROM><BANKID>123<ACCTID>${account}<ACCTTYPE>${type}</BANKACCTFROM><BANKTRANLIST>`,
      ...entries.map(([fitid, date, amount]) => `<STMTTRN><TRNTYPE>OTHER<DTPOSTED>${date}<TRNAMT>${amount}<FITID>${fitid}<NAME>Entry ${fitid}</STMTTRN>`),
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
    ].join("\r\n"),
  );

describe.each(driverFactories)("a second account's file of the same bank on the $name road", ({ open }) => {
  it("goes into an account of its own, its entries numbered as the first's new there, again next time", async () => {
    const db = await books(open);
    await importInto(db, bankFile("1111", "CHECKING", [["1", "20240301", "100.00"], ["2", "20240302", "-10.00"]]));
    const savings = () => bankFile("2222", "SAVINGS", [["1", "20240303", "500.00"]]);
    for (const again of [1, 2]) {
      const [account] = (await readPreview(db, savings())).value.accounts;
      expect([account.targetId === undefined, account.txns.map((t) => t.status)]).toEqual([again === 1, [again === 1 ? "new" : "duplicate"]]);
      await importInto(db, savings());
    }
    expect(await db.query("SELECT a.name, a.balance_cached AS balance FROM accounts a ORDER BY a.id")).toEqual([
      { name: expect.stringMatching(/1111$/), balance: 9000 },
      { name: expect.stringMatching(/2222$/), balance: 50000 },
    ]);
  });
});

describe.each(driverFactories)("where a file's account may go on the $name road", ({ open }) => {
  const yen = (): ParsedImport => ({
    ...simplefinToParsedImport({
      accounts: [
        {
          id: "sav", name: "Savings", conn_name: "Bank X", currency: "JPY", balance: "150000", "balance-date": day("2024-03-31"),
          transactions: [{ id: "y1", posted: day("2024-03-01"), amount: "150000", payee: "Deposit" }],
        },
      ],
    }),
    downloadedAt: day("2024-03-31"),
  });
  const investments = () => parseImportText("qif", "!Type:Invst\r\nD1/2/24\r\nNBuy\r\nYAAPL\r\nQ376\r\nI32.0266\r\nT12042.00\r\n^\r\n");
  const bank = () => parseImportText("qif", "!Type:Bank\r\nD1/3/24\r\nT-4.50\r\nPCoffee\r\n^\r\n");

  // Each file meets an account of the books of its name that cannot take it.
  it.each([
    ["a JPY download", yen, { name: "Bank X – Savings", type: "savings" }, "Bank X – Savings (JPY)", "JPY", "Bank X – Savings is in JPY and “Bank X – Savings” is kept in USD: choose an account in JPY, or create a new one."],
    ["investment records without an account", investments, { name: "Imported investments", type: "checking" }, "Imported investments (Investment)", "USD", "The account in the file holds investment entries and “Imported investments” is no investment account: choose an investment account, or create a new one."],
    ["bank records without an account", bank, { name: "Imported", type: "investment" }, "Imported (Checking)", "USD", "The account in the file holds bank entries and “Imported” is an investment account: choose another account, or create a new one."],
  ] as const)("takes %s only into an account that fits it: refused in words when chosen, a new one proposed", async (_, read, held, proposed, currency, refusal) => {
    const db = await books(open);
    const other = await createAccount(db, { ...held, currency: "USD" });
    expect(await matchImportAccounts(db, read())).toEqual([null]);
    const chosen = await previewImport(db, read(), [other]);
    const before = await fileContent(db);
    await expect(commitImportPreview(db, chosen)).rejects.toThrow(refusal);
    expect(await fileContent(db)).toEqual(before);

    const [account] = (await readPreview(db, read())).value.accounts;
    expect([account.targetId, account.name]).toEqual([undefined, proposed]);
    const { accountIds } = await importInto(db, read());
    expect(await db.get("SELECT name, currency, type FROM accounts WHERE id = ?", [accountIds[0]])).toEqual({ name: proposed, currency, type: read().accounts[0].type });
    expect(await db.get("SELECT COUNT(*) AS n FROM transactions WHERE account_id = ?", [other])).toEqual({ n: 0 });
  });

  it("checks a JPY download's balance in yen", async () => {
    const db = await books(open);
    await createAccount(db, { name: "Bank X – Savings", type: "savings" });
    const { accountIds } = await importInto(db, yen());
    expect(await balanceDifference(db, accountIds[0], { amount: 150000, date: "2024-03-31" })).toBe(0);
    expect(await db.query("SELECT name, currency, balance_cached AS balance FROM accounts ORDER BY id")).toEqual([
      { name: "Bank X – Savings", currency: "USD", balance: 0 },
      { name: "Bank X – Savings (JPY)", currency: "JPY", balance: 150000 },
    ]);
  });

  it("files the investment records of a QIF after its bank records into an investment account of their own, and the mirror", async () => {
    const db = await books(open);
    await importInto(db, bank());
    await importInto(db, investments());
    await importInto(db, parseImportText("qif", "!Type:Invst\r\nD1/4/24\r\nNBuy\r\nYMSFT\r\nQ1\r\nT400.00\r\n^\r\n!Type:Bank\r\nD1/5/24\r\nT-3.00\r\nPTea\r\n^\r\n"));
    expect(
      await db.query(
        "SELECT a.name, a.type, (SELECT COUNT(*) FROM transactions t WHERE t.account_id = a.id) AS bank, (SELECT COUNT(*) FROM inv_txns i WHERE i.account_id = a.id) AS inv FROM accounts a ORDER BY a.id",
      ),
    ).toEqual([
      { name: "Imported", type: "checking", bank: 2, inv: 0 },
      { name: "Imported investments", type: "investment", bank: 2, inv: 2 },
    ]);
  });
});
