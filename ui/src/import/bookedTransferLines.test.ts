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

// One transfer between Checking (dollars, the base) and Savings, from the files of two banks: the
// Checking bank's sends 110.00 dollars on 5 March; the Savings bank's receives what it made of them
// at its own rate, a plain line or a split with a gift. The books' rate makes 100.00 euros of the
// 110.00 dollars, and 114.95 dollars of 104.50 euros.
const checking = (date = "3/05/24", amount = "-110.00") => `!Account\nNChecking\nTBank\n^\n!Type:Bank\nD${date}\nT${amount}\nPSB\nL[Savings]\n^\n`;
const savings = (date: string, amount: string) => `!Account\nNSavings\nTBank\n^\n!Type:Bank\nD${date}\nT${amount}\nPSB\nL[Checking]\n^\n`;
const savingsSplit = (date: string, line: string) =>
  `!Account\nNSavings\nTBank\n^\n!Type:Bank\nD${date}\nT${(Number(line) + 5).toFixed(2)}\nPSB\nS[Checking]\n$${line}\nSGifts\n$5.00\n^\n`;

async function books(open: () => Promise<DbDriver>, savingsCurrency: string): Promise<Db> {
  const db = await openDb(await open());
  await createAccount(db, { name: "Checking", type: "checking", currency: "USD" });
  await createAccount(db, { name: "Savings", type: "savings", currency: savingsCurrency });
  await setFxRate(db, "EUR", "2024-01-01", 1.1);
  return db;
}

async function preview(db: Db, text: string): Promise<ImportPreview> {
  const parsed = qifToParsedImport(text);
  return previewImport(db, parsed, await matchImportAccounts(db, parsed));
}

const commit = (db: Db, shown: ImportPreview) => db.tx((t) => commitImportPreview(t, shown), "Import");
const balances = async (db: Db) => Object.fromEntries((await listAccounts(db)).map((a) => [a.name, a.balance]));
const looksLike = (date: string, other: string) => `Looks like ${date} ${other}, the other side of a transfer booked already`;

interface Case {
  name: string;
  savings?: string;
  files: string[];
  /** The entry of the last file as its preview shows it. */
  shown: { status: string; include: boolean; note?: string; amount: number };
  balances: { Checking: number; Savings: number };
}

const cases: Case[] = [
  {
    name: "the other bank's plain line on the day",
    files: [checking(), savings("3/05/24", "104.50")],
    shown: { status: "duplicate", include: false, note: "Line [Checking] 104.50 (100.00 in the books) booked already as the other side of a transfer", amount: 10450 },
    balances: { Checking: -11000, Savings: 10000 },
  },
  {
    name: "the other bank's split on the day",
    files: [checking(), savingsSplit("3/05/24", "99.50")],
    shown: { status: "new", include: true, note: "Line [Checking] 99.50 (100.00 in the books) booked already as the other side of a transfer: imported without it", amount: 500 },
    balances: { Checking: -11000, Savings: 10500 },
  },
  {
    name: "the plain line first, then the dollars on the day",
    files: [savings("3/05/24", "104.50"), checking()],
    shown: { status: "duplicate", include: false, note: "Line [Savings] -110.00 (-114.95 in the books) booked already as the other side of a transfer", amount: -11000 },
    balances: { Checking: -11495, Savings: 10450 },
  },
  {
    name: "the split first, then the dollars on the day",
    files: [savingsSplit("3/05/24", "99.50"), checking()],
    shown: { status: "duplicate", include: false, note: "Line [Savings] -110.00 (-109.45 in the books) booked already as the other side of a transfer", amount: -11000 },
    balances: { Checking: -10945, Savings: 10450 },
  },
  {
    name: "five per cent off the booked amount",
    files: [checking(), savings("3/05/24", "105.00")],
    shown: { status: "duplicate", include: false, note: "Line [Checking] 105.00 (100.00 in the books) booked already as the other side of a transfer", amount: 10500 },
    balances: { Checking: -11000, Savings: 10000 },
  },
  {
    name: "more than five per cent off",
    files: [checking(), savings("3/05/24", "105.01")],
    shown: { status: "possible", include: false, note: looksLike("2024-03-05", "[Checking] 100.00"), amount: 10501 },
    balances: { Checking: -11000, Savings: 10000 },
  },
  {
    name: "a split line more than five per cent off",
    files: [checking(), savingsSplit("3/05/24", "94.00")],
    shown: { status: "possible", include: false, note: looksLike("2024-03-05", "[Checking] 100.00"), amount: 9900 },
    balances: { Checking: -11000, Savings: 10000 },
  },
  {
    name: "a day after",
    files: [checking("3/01/24", "-100.00"), savings("3/02/24", "90.00")],
    shown: { status: "possible", include: false, note: looksLike("2024-03-01", "[Checking] 90.91"), amount: 9000 },
    balances: { Checking: -10000, Savings: 9091 },
  },
  {
    name: "the dollars a day before the plain line booked first",
    files: [savings("3/06/24", "104.50"), checking()],
    shown: { status: "possible", include: false, note: looksLike("2024-03-06", "[Savings] -114.95"), amount: -11000 },
    balances: { Checking: -11495, Savings: 10450 },
  },
  {
    name: "a split three days after",
    files: [checking(), savingsSplit("3/08/24", "99.50")],
    shown: { status: "possible", include: false, note: looksLike("2024-03-05", "[Checking] 100.00"), amount: 10450 },
    balances: { Checking: -11000, Savings: 10000 },
  },
  {
    name: "four days after: another transfer",
    files: [checking(), savings("3/09/24", "104.50")],
    shown: { status: "new", include: true, amount: 10450 },
    balances: { Checking: -11000 - 11495, Savings: 10000 + 10450 },
  },
  // In one currency the sides of one transfer have one amount: an other amount is another transfer.
  {
    name: "one currency, a plain line of another amount",
    savings: "USD",
    files: [checking(), savings("3/05/24", "104.50")],
    shown: { status: "new", include: true, amount: 10450 },
    balances: { Checking: -11000 - 10450, Savings: 11000 + 10450 },
  },
  {
    name: "one currency, a split line of another amount",
    savings: "USD",
    files: [checking(), savingsSplit("3/05/24", "99.50")],
    shown: { status: "new", include: true, amount: 10450 },
    balances: { Checking: -11000 - 9950, Savings: 11000 + 10450 },
  },
  {
    name: "one currency, the same amount a day after",
    savings: "USD",
    files: [checking(), savings("3/06/24", "110.00")],
    shown: { status: "possible", include: false, note: "Looks like 2024-03-05 SB", amount: 11000 },
    balances: { Checking: -11000, Savings: 11000 },
  },
];

describe.each(driverFactories)("a transfer's other side booked from another bank's file on the $name road", ({ open }) => {
  it.each(cases)("take $name as what the books hold", async ({ savings: currency, files, shown, balances: left }) => {
    const db = await books(open, currency ?? "EUR");
    for (const file of files.slice(0, -1)) await commit(db, await preview(db, file));
    const last = await preview(db, files[files.length - 1]);
    const [entry] = last.accounts[0].txns;
    expect({ status: entry.status, include: entry.include, note: entry.note, amount: entry.item.amount }).toEqual(shown);
    expect(last.warnings).toEqual([]);
    await commit(db, last);
    expect(await balances(db)).toEqual(left);
    // Both files again: nothing is new, nothing booked twice.
    for (const file of files) {
      const again = await preview(db, file);
      expect(again.accounts[0].txns.map((t) => t.status)).not.toContain("new");
      await commit(db, again);
    }
    expect(await balances(db)).toEqual(left);
  });

  it("book a possible other side, once ticked, as a new line", async () => {
    const db = await books(open, "EUR");
    await commit(db, await preview(db, checking("3/01/24", "-100.00")));
    const last = await preview(db, savings("3/02/24", "90.00"));
    const [entry] = last.accounts[0].txns;
    expect(entry.status).toBe("possible");
    entry.include = true;
    await commit(db, last);
    expect(await balances(db)).toEqual({ Checking: -10000 - 9900, Savings: 9091 + 9000 });
  });
});
