import { describe, expect, it } from "vitest";
import { createAccount, listAccounts } from "../core/accounts";
import type { Db } from "../core/db";
import type { DbDriver } from "../core/dbDriver";
import { setFxRate } from "../core/fx";
import { openDb } from "../core/openDb";
import { driverFactories } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { type ImportPreview, matchImportAccounts, previewImport } from "./importPreview";
import { qifToParsedImport } from "./qifReader";

/** A QIF of the given accounts, each with its records (the lines between the ^). */
const qif = (...sections: [string, string[]][]) =>
  sections.map(([name, records]) => `!Account\nN${name}\nTBank\n^\n!Type:Bank\n${records.map((r) => `${r}\n^\n`).join("")}`).join("");

async function books(open: () => Promise<DbDriver>, accounts: [string, string][], rates: [string, number][] = []): Promise<Db> {
  const db = await openDb(await open());
  for (const [name, currency] of accounts) await createAccount(db, { name, type: "checking", currency });
  for (const [currency, rate] of rates) await setFxRate(db, currency, "2024-01-01", rate);
  return db;
}

async function importQif(db: Db, text: string, currencies: (string | null)[] = []): Promise<ImportPreview> {
  const parsed = qifToParsedImport(text);
  const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed), currencies);
  await db.tx((t) => commitImportPreview(t, preview), "Import");
  return preview;
}

const balances = async (db: Db) => Object.fromEntries((await listAccounts(db)).map((a) => [a.name, a.balance]));
const statuses = (preview: ImportPreview) => preview.accounts.map((a) => a.txns.map((t) => t.status));

describe.each(driverFactories)("the sides of the file's transfers on the $name road", ({ open }) => {
  const wise = (amount: string, other: string) => `D3/01/24\nT${amount}\nPWise\nL[${other}]`;
  const booked = qif(["Checking", [wise("-110.00", "Euro")]], ["Euro", [wise("100.00", "Checking")]]);

  it.each([
    ["the new line after the booked one", ["-110.00", "-220.00"], [["duplicate", "new"], ["counterpart", "duplicate"]]],
    ["the new line before the booked one", ["-220.00", "-110.00"], [["new", "duplicate"], ["counterpart", "duplicate"]]],
  ])("pair a new transfer of a day already booked among the new lines, %s", async (_, checking, expected) => {
    const db = await books(open, [["Checking", "USD"], ["Euro", "EUR"]]);
    await importQif(db, booked);
    const again = qif(["Checking", checking.map((t) => wise(t, "Euro"))], ["Euro", [wise("200.00", "Checking"), wise("100.00", "Checking")]]);
    const preview = await importQif(db, again);
    expect(statuses(preview)).toEqual(expected);
    expect(preview.warnings).toEqual([]);
    expect(await balances(db)).toEqual({ Checking: -33000, Euro: 30000 });
  });

  it.each([
    ["Euro's lines in the file's order", "Checking", ["50.00", "100.00"]],
    ["Euro's lines swapped", "Checking", ["100.00", "50.00"]],
    ["Euro's section first", "Euro", ["50.00", "100.00"]],
  ])("pair by the nearest amount at the day's rate before the order of the file, and say so: %s", async (_, first, euro) => {
    const db = await books(open, [["Checking", "USD"], ["Euro", "EUR"]], [["EUR", 1.1]]);
    const sections: [string, string[]][] = [["Checking", [wise("-110.00", "Euro")]], ["Euro", euro.map((t) => wise(t, "Checking"))]];
    const preview = await importQif(db, qif(...(first === "Checking" ? sections : sections.reverse())));
    // The −110 pairs with the +100; the +50 brings its own other side, fifty euros at 1.1.
    expect(await balances(db)).toEqual({ Checking: -11000 - 5500, Euro: 15000 });
    expect(preview.warnings).toEqual([
      "More than one line could be the other side of a transfer between " +
        (first === "Checking" ? "Checking and Euro" : "Euro and Checking") +
        " on 2024-03-01: paired " +
        (first === "Checking" ? "Checking -110.00 Wise with Euro 100.00 Wise" : "Euro 100.00 Wise with Checking -110.00 Wise") +
        "; booked with an other side of its own Euro 50.00 Wise. Check them after import",
    ]);
  });

  it.each([["Euro's section first"], ["Checking's section first"]])("pair by the payee first and keep each side's payee: %s", async (order) => {
    const db = await books(open, [["Checking", "USD"], ["Euro", "EUR"]]);
    const euro: [string, string[]] = ["Euro", ["D3/01/24\nT45.00\nPTop-up small\nL[Checking]"]];
    const checking: [string, string[]] = ["Checking", ["D3/01/24\nT-100.00\nPTop-up big\nL[Euro]", "D3/01/24\nT-50.00\nPTop-up small\nL[Euro]"]];
    const preview = await importQif(db, order.startsWith("Euro") ? qif(euro, checking) : qif(checking, euro));
    expect(await balances(db)).toEqual({ Checking: -15000, Euro: 4500 + 10000 });
    expect(await db.query("SELECT a.name, t.amount, p.name AS payee FROM transactions t JOIN accounts a ON a.id = t.account_id JOIN payees p ON p.id = t.payee_id ORDER BY a.name, t.amount")).toEqual([
      { name: "Checking", amount: -10000, payee: "Top-up big" },
      { name: "Checking", amount: -5000, payee: "Top-up small" },
      { name: "Euro", amount: 4500, payee: "Top-up small" },
      { name: "Euro", amount: 10000, payee: "Top-up big" },
    ]);
    expect(preview.warnings).toHaveLength(1);
    expect(preview.warnings[0]).toMatch(/paired (Euro 45\.00 Top-up small with Checking -50\.00 Top-up small|Checking -50\.00 Top-up small with Euro 45\.00 Top-up small); booked with an other side of its own Checking -100\.00 Top-up big/);
  });

  it.each([["USD"], ["EUR"]])("give each side its own payee, and read both as duplicates the next time (the other side in %s)", async (currency) => {
    const db = await books(open, [["Household", "USD"], ["Trip", currency]]);
    const text = qif(["Household", ["D5/12/24\nT-100.00\nPTo the trip\nL[Trip]"]], ["Trip", ["D5/12/24\nT100.00\nPFrom home\nL[Household]"]]);
    await importQif(db, text);
    expect(await db.query("SELECT a.name, p.name AS payee FROM transactions t JOIN accounts a ON a.id = t.account_id JOIN payees p ON p.id = t.payee_id ORDER BY a.name")).toEqual([
      { name: "Household", payee: "To the trip" },
      { name: "Trip", payee: "From home" },
    ]);
    expect(statuses(await previewImport(db, qifToParsedImport(text), [1, 2]))).toEqual([["duplicate"], ["duplicate"]]);
  });

  it.each([
    ["one currency", "USD"],
    ["two currencies", "EUR"],
  ])("book a transfer split on both sides once, the two lines linked, each in its own money: %s", async (_, currency) => {
    const db = await books(open, [["Checking", "USD"], ["Savings", currency]]);
    const preview = await importQif(
      db,
      qif(
        ["Checking", ["D3/05/24\nT-130.00\nPSplitBoth\nSFood\n$-20.00\nS[Savings]\n$-110.00"]],
        ["Savings", ["D3/05/24\nT115.00\nPSplitBoth\nSGifts\n$5.00\nS[Checking]\n$110.00"]],
      ),
    );
    expect(statuses(preview)).toEqual([["new"], ["new"]]);
    expect(await balances(db)).toEqual({ Checking: -13000, Savings: 11500 });
    // Each entry keeps the file's order of its lines.
    expect(await db.query("SELECT a.name, group_concat(s.amount) AS lines FROM (SELECT * FROM all_splits ORDER BY id) s JOIN transactions t ON t.id = s.txn_id JOIN accounts a ON a.id = t.account_id GROUP BY t.id ORDER BY a.name")).toEqual([
      { name: "Checking", lines: "-2000,-11000" },
      { name: "Savings", lines: "500,11000" },
    ]);
    expect(await db.query("SELECT a.name, s.amount, o.name AS other FROM all_splits s JOIN transactions t ON t.id = s.txn_id JOIN accounts a ON a.id = t.account_id JOIN splits l ON l.id = s.link_split_id JOIN accounts o ON o.id = s.transfer_account_id ORDER BY a.name")).toEqual([
      { name: "Checking", amount: -11000, other: "Savings" },
      { name: "Savings", amount: 11000, other: "Checking" },
    ]);
  });

  it("warn of two sides in one currency that look like one transfer between two, and pair them once the new account takes its currency", async () => {
    const text = qif(["Checking", ["D5/12'24\nT-110.00\nL[Euro Account]"]], ["Euro Account", ["D5/12'24\nT100.00\nL[Checking]"]]);
    const parsed = qifToParsedImport(text);
    const fresh = await books(open, []);
    const unchosen = await previewImport(fresh, parsed, [null, null]);
    expect(unchosen.warnings).toEqual([
      "These look like the two sides of one transfer between currencies: Checking -110.00 and Euro Account 100.00 on 2024-05-12 name each other, " +
        "but both accounts are kept in USD, so each would be booked with an other side of its own. " +
        "Choose each new account's currency in the preview, or add the account in its currency first",
    ]);
    const preview = await importQif(fresh, text, [null, "EUR"]);
    expect([preview.warnings, statuses(preview), preview.accounts.map((a) => a.currency)]).toEqual([[], [["new"], ["counterpart"]], ["USD", "EUR"]]);
    expect((await listAccounts(fresh)).map((a) => [a.name, a.currency, a.balance])).toEqual([
      ["Checking", "USD", -11000],
      ["Euro Account", "EUR", 10000],
    ]);
  });

  it.each([
    {
      name: "the split keeps its other lines",
      checking: ["D3/05/24\nT-110.00\nPSB\nL[Savings]"],
      lastLine: "SGifts\n$5.00",
      shown: { status: "new", include: true, note: "Line [Checking] 110.00 booked already as the other side of a transfer: imported without it", amount: 500 },
      left: -11000,
    },
    {
      name: "every line is booked",
      checking: ["D3/05/24\nT-110.00\nPSB\nL[Savings]", "D3/05/24\nT-5.00\nPSB\nL[Savings]"],
      lastLine: "S[Checking]\n$5.00",
      shown: { status: "duplicate", include: false, note: "Lines [Checking] 110.00; [Checking] 5.00 booked already as the other side of transfers", amount: 11500 },
      left: -11500,
    },
  ])("leave out a split's line whose other side an earlier file booked, and say so: $name", async ({ checking, lastLine, shown, left }) => {
    const db = await books(open, [["Checking", "USD"], ["Savings", "USD"]]);
    await importQif(db, qif(["Checking", checking]));
    const savings = qif(["Savings", [`D3/05/24\nT115.00\nPSB\nS[Checking]\n$110.00\n${lastLine}`]]);
    for (const round of [1, 2]) {
      const [item] = (await importQif(db, savings)).accounts[0].txns;
      // The same file again is booked already.
      if (round === 1) expect({ status: item.status, include: item.include, note: item.note, amount: item.item.amount }).toEqual(shown);
      else expect(item.status).toBe("duplicate");
      expect(await balances(db)).toEqual({ Checking: left, Savings: 11500 });
    }
  });

  const move = (date: string, amount: string, other: string) => `D${date}\nT${amount}\nPMove\nL[${other}]`;
  const daysApart = (a: string, b: string) =>
    `These look like the two sides of one transfer: ${a} and ${b} name each other, but their dates differ, so each would be booked with an other side of its own. Check them after import`;
  it.each([
    ["a day apart in the file", [], [move("3/01/24", "-100.00", "Savings")], [move("3/02/24", "100.00", "Checking")], [daysApart("Checking -100.00 Move on 2024-03-01", "Savings 100.00 Move on 2024-03-02")]],
    ["the nearest of two in the file", [], [move("3/01/24", "-100.00", "Savings")], [move("3/04/24", "100.00", "Checking"), move("3/02/24", "100.00", "Checking")], [daysApart("Checking -100.00 Move on 2024-03-01", "Savings 100.00 Move on 2024-03-02")]],
    ["four days apart", [], [move("3/01/24", "-100.00", "Savings")], [move("3/05/24", "100.00", "Checking")], []],
    ["a day apart with other amounts", [], [move("3/01/24", "-100.00", "Savings")], [move("3/02/24", "99.00", "Checking")], []],
    ["three days after a booked entry", ["INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-02-28', -10000)"], [], [move("3/02/24", "100.00", "Checking")], [
      "This looks like the other side of an entry already booked: Savings 100.00 Move on 2024-03-02 names Checking -100.00, booked on 2024-02-28, so it would be booked with an other side of its own. Check it after import",
    ]],
  ])("tell the two sides of one transfer that pair on no day: %s", async (_, booked, checking, savings, warnings) => {
    const db = await books(open, [["Checking", "USD"], ["Savings", "USD"]]);
    for (const sql of booked) await db.run(sql);
    const parsed = qifToParsedImport(qif(...([["Checking", checking], ["Savings", savings]] as [string, string[]][]).filter(([, lines]) => lines.length > 0)));
    expect((await previewImport(db, parsed, await matchImportAccounts(db, parsed))).warnings).toEqual(warnings);
  });

  it.each([
    ["Yen", 7143],
    ["Euro", 4545],
  ])("convert a transfer to %s whose other side the file lacks at the rate of its day", async (other, arriving) => {
    const db = await books(open, [["Checking", "USD"], ["Yen", "JPY"], ["Euro", "EUR"]], [["JPY", 0.007], ["EUR", 1.1]]);
    await importQif(db, qif(["Checking", [`D03/01/2024\nT-50.00\nPTo ${other}\nL[${other}]`]]));
    expect((await balances(db))[other]).toBe(arriving);
  });
});
