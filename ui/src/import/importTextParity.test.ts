// The texts on which the two QIF roads used to part: Windows-1252 bytes, a stray byte in UTF-8 (also after its byte-order mark), direction controls, NUL bytes, lines ended by a
// lone CR, the white space at a field's ends, dates before the year 100, amounts beyond what a page number holds
// exactly, commas that group no thousands, digits past the hundredths, UTF-16 files, more unusable
// records than the warnings keep, lines longer than the readers keep, sections they do not read,
// and split entries whose lines do not add up to their totals. Each file is imported by the host's
// staged QIF road into one data file, by its one-shot import into another and by the page's road
// into a third: the same warnings, entries, split lines, texts, fingerprints, balances and
// categories; except that the one-shot import, which shows no warnings, refuses whole a file with a
// date it cannot read, and counts among its unread records those the staged road leaves unticked.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { commandDriver } from "../core/commandDriver";
import type { Db } from "../core/db";
import { utcToday } from "../core/dates";
import { startHostPipe } from "../core/hostPipe";
import { openDb } from "../core/openDb";
import { commitImportPreview } from "./commitImport";
import { type ImportPreview, matchImportAccounts, previewImport } from "./importPreview";
import { decodeImportText, withFileWarnings } from "./importText";
import { qifToParsedImport } from "./qifReader";

const pipeTool = process.env.BRAMLOFT_HOST_PIPE;

const fixture = (name: string) => readFileSync(new URL(`../../../tests/fixtures/import/${name}`, import.meta.url));

function utf16(bytes: Uint8Array, bigEndian: boolean): Uint8Array {
  const text = `\uFEFF${new TextDecoder().decode(bytes)}`;
  const out = new Uint8Array(text.length * 2);
  const view = new DataView(out.buffer);
  for (let i = 0; i < text.length; i++) view.setUint16(2 * i, text.charCodeAt(i), !bigEndian);
  return out;
}

const directionControls = new TextEncoder().encode("!Type:Bank\nD1/2/24\nT-99.01\nPRent\u202e99.01\nMPaid \u2066rent\u2069\nL[Sav\u200fings]\n^\n");
const emptyRecords = new TextEncoder().encode("^\n".repeat(260));
const oneRecordMore = new TextEncoder().encode(`!Type:Bank\nD1/2/24\nT-5.00\nPShop\n^\n${"^\n".repeat(201)}`);
const overlongLine = new TextEncoder().encode(`!Type:Bank\nD01/05/2024\nT-1.00\nP${"é".repeat(10_001)}\n^\nT2.00\nPNo date\n^\n`);
const unreadSections = new TextEncoder().encode(
  "!Type:Cardname\nNVisa\n^\nNAmex\n^\n!Type:AccounType\nNBank\n^\n!Type:Bank\nD1/2/24\nT-5\n^\n!TYPE:CARDNAME\nNMore\n^\n!Type:Class\nNWork\n^\n",
);
const splitTotals = new TextEncoder().encode(
  [
    "!Type:Bank",
    "D03/08/2024\nT-60.00\nPHARDWARE\nSHome:Repairs\n$-40.00\nSHome:Garden\nEBulbs\n$-25.00\n^",
    "D03/09/2024\nPNo total\nSFood\n$-12.50\nS[Savings]\n$-7.50\n^",
    "D03/10/2024\nU-20.00\nSFood\n$-12.50\n^",
    "D03/11/2024\nT-20.00\nPAdds up\nSFood\n$-12.50\nSFuel\n$-7.50\n^",
    "D03/12/2024\nTtwelve\nPUnreadable total\nSFood\n$-3.00\n^\n",
  ].join("\n"),
);

const roundedAmounts = new TextEncoder().encode(
  "!Type:Bank\nD1/5/24\nT-12.345\nPAcme\n^\nD1/6/24\nT-12.3400\nPZeros\n^\nD1/7/24\nT-10.008\nPSplit\nSFood\n$-4.9999\nSFuel\n$-5.0041\n^\nD1/8/24\nT(1,2,3.456)\n^\n",
);

/** Two records after UTF-8's byte-order mark (and an account list), one stray Windows byte in a payee. */
function markedWithStrayByte(accountList: string): Uint8Array {
  const encode = (text: string) => [...new TextEncoder().encode(text)];
  return Uint8Array.from([0xef, 0xbb, 0xbf, ...encode(`${accountList}!Type:Bank\nD1/2/24\nT-5.00\nPCaf`), 0xe9, ...encode("\n^\nD1/3/24\nT-7.00\nPShop\n^\n")]);
}

/** The file with every line ended by a lone CR, as classic Mac programs wrote them. */
const classicMac = (bytes: Uint8Array) => new TextEncoder().encode(new TextDecoder().decode(bytes).replace(/\r?\n/g, "\r"));

/** Each file, with the balances its accounts must end with where they are known. */
const files: [string, Uint8Array, { name: string; balance: number }[]?][] = [
  ["a Windows-1252 file", fixture("windows-1252.qif")],
  ["a UTF-8 file", fixture("text-edges.qif")],
  ["a UTF-8 file but for one stray byte, in four scripts", fixture("stray-byte.qif")],
  ["a UTF-8 file with its byte-order mark and one stray byte", markedWithStrayByte(""), [{ name: "Imported", balance: -1200 }]],
  ["a UTF-8 file with its byte-order mark and one stray byte after its account list", markedWithStrayByte("!Account\nNChecking\nTBank\n^\n"), [
    { name: "Checking", balance: -1200 },
  ]],
  ["a file whose names hold direction controls", directionControls],
  ["a UTF-16 LE file", utf16(fixture("text-edges.qif"), false)],
  ["a UTF-16 BE file", utf16(fixture("text-edges.qif"), true)],
  ["a file with more unusable records than warnings are kept", Buffer.concat([fixture("windows-1252.qif"), emptyRecords])],
  ["a file with one unusable record more than warnings are kept", oneRecordMore],
  ["a file with a line longer than the readers keep and a record without a date", overlongLine],
  ["a file with sections the readers do not read", unreadSections],
  ["a file whose lines end with a lone CR", classicMac(fixture("text-edges.qif"))],
  ["a file of split entries whose lines end with a lone CR", classicMac(splitTotals), [
    { name: "Imported", balance: -12000 },
    { name: "Savings", balance: 750 },
  ]],
  ["a file of amounts with more decimals than hundredths", roundedAmounts, [{ name: "Imported", balance: -1235 - 1234 - 1001 - 12346 }]],
  // The totals the file gives: the entry whose total cannot be read is left out.
  ["a file of split entries whose lines fall short of their totals, or that give none", splitTotals, [
    { name: "Imported", balance: -12000 },
    { name: "Savings", balance: 750 },
  ]],
];

async function entries(db: Db) {
  const accounts = await db.query<{ name: string; balance: number }>("SELECT name, balance_cached AS balance FROM accounts ORDER BY name");
  const txns = await db.query(
    `SELECT a.name AS account, t.date, t.amount, p.name AS payee, t.memo, t.import_fp AS fp,
       (SELECT json_group_array(json_array(c.name, o.name, s.memo, s.amount))
        FROM (SELECT * FROM all_splits WHERE txn_id = t.id ORDER BY abs(id)) s
        LEFT JOIN categories c ON c.id = s.category_id LEFT JOIN accounts o ON o.id = s.transfer_account_id) AS lines
     FROM transactions t JOIN accounts a ON a.id = t.account_id LEFT JOIN payees p ON p.id = t.payee_id
     ORDER BY t.date, t.amount, t.import_fp`,
  );
  const categories = await db.query("SELECT c.name, p.name AS parent, c.is_income FROM categories c LEFT JOIN categories p ON p.id = c.parent_id ORDER BY c.id");
  return { accounts, txns, categories };
}

describe.skipIf(!pipeTool)("the host's QIF road and the page's road on edge texts", () => {
  it.each(files)("read %s alike", async (_, bytes, balances) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-text-parity-"));
    const host = startHostPipe(pipeTool!, join(folder, "host.sqlite3"));
    const page = startHostPipe(pipeTool!, join(folder, "page.sqlite3"));
    const oneShot = startHostPipe(pipeTool!, join(folder, "one-shot.sqlite3"));
    try {
      const path = join(folder, "edges.qif");
      writeFileSync(path, bytes);
      const hostDb = await openDb(commandDriver(host.call));
      await host.handOut(path);
      const summary = await host.call<{ warnings: string[] }>("import_stage_file", { path, dateOrder: "MDY" });
      await host.call("import_commit", { today: utcToday() });

      const oneShotDb = await openDb(commandDriver(oneShot.call));
      await oneShot.handOut(path);
      let oneShotUnread = 0;
      const oneShotRefusal = await oneShot.call<{ unread: number }>("import_qif_file", { path }).then(
        (result) => {
          oneShotUnread = result.unread;
          return null;
        },
        (refusal: string) => refusal,
      );

      const pageDb = await openDb(commandDriver(page.call));
      const file = decodeImportText(bytes);
      const parsed = withFileWarnings(qifToParsedImport(file.text), file.warnings);
      const preview = await previewImport(pageDb, parsed, await matchImportAccounts(pageDb, parsed));
      await pageDb.tx((t) => commitImportPreview(t, preview), "Import");

      expect(summary.warnings).toEqual(parsed.warnings);
      const hostEntries = await entries(hostDb);
      expect(hostEntries.txns.length).toBeGreaterThan(0);
      if (balances) expect(hostEntries.accounts).toEqual(balances);
      expect(await entries(pageDb)).toEqual(hostEntries);
      if (summary.warnings.some((w) => w.includes(": Bad date "))) {
        expect(oneShotRefusal).toMatch(/^This QIF has \d+ dates? that cannot be read as MM\/DD\/YY/);
        expect((await entries(oneShotDb)).txns).toEqual([]);
      } else {
        expect(oneShotRefusal).toBeNull();
        expect(await entries(oneShotDb)).toEqual(hostEntries);
        // What the staged road leaves unticked, the one-shot import counts as unread.
        expect(oneShotUnread).toBeGreaterThanOrEqual(summary.warnings.filter((w) => w.startsWith("Unreadable amount")).length);
      }
    } finally {
      await Promise.all([host.close(), page.close(), oneShot.close()]);
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// A QIF says nothing of currencies: between accounts kept in two currencies each side of a transfer
// has its own amount, and the sides are paired by date, direction and the accounts they name.
/** Each file, with the balances it leaves, the transactions it books and the warnings it gives. */
const twoCurrencies: [string, string, { name: string; balance: number }[], number, number][] = [
  [
    "a transfer from dollars to euros and yen, each side with its own amount",
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/11/24\nT-110.00\nL[Euro]\n^\nD1/12/24\nT-100.00\nL[Yen]\n^\n" +
      "!Account\nNEuro\nTBank\n^\n!Type:Bank\nD1/11/24\nT100.00\nL[Checking]\n^\n" +
      "!Account\nNYen\nTBank\n^\n!Type:Bank\nD1/12/24\nT15000\nL[Checking]\n^\n",
    [
      { name: "Checking", balance: -21000 },
      { name: "Euro", balance: 10000 },
      { name: "Yen", balance: 15000 },
    ],
    4,
    0,
  ],
  [
    "a split with a transfer line to euros, the euro side plain",
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/11/24\nT-130.00\nSFood\n$-20.00\nS[Euro]\n$-110.00\n^\n" +
      "!Account\nNEuro\nTBank\n^\n!Type:Bank\nD1/11/24\nT100.00\nL[Checking]\n^\n",
    [
      { name: "Checking", balance: -13000 },
      { name: "Euro", balance: 10000 },
    ],
    2,
    0,
  ],
  [
    "two transfers to euros on one day, each paired with the nearest amount",
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/11/24\nT-110.00\nL[Euro]\n^\nD1/11/24\nT-220.00\nL[Euro]\n^\n" +
      "!Account\nNEuro\nTBank\n^\n!Type:Bank\nD1/11/24\nT100.00\nL[Checking]\n^\nD1/11/24\nT200.00\nL[Checking]\n^\n",
    [
      { name: "Checking", balance: -33000 },
      { name: "Euro", balance: 30000 },
    ],
    4,
    1,
  ],
];

/** What the large QIF screen shows of a staged row, and what the page's preview shows of an entry. */
interface StagedRow {
  status: string;
  include: boolean;
  amount: number;
  note: string | null;
}
/** The rows as texts in a fixed order: the page reads a section the file lists twice as one account. */
const shown = (rows: StagedRow[]) => rows.map(({ status, include, amount, note }) => JSON.stringify([status, include, amount, note])).sort();
const previewRows = (preview: ImportPreview): StagedRow[] =>
  preview.accounts.flatMap((a) => a.txns.map((t) => ({ status: t.status, include: t.include, amount: t.item.amount, note: t.note ?? null })));

/** The same books in three data files, one for each QIF road: the host's staged import (the large QIF screen's), its one-shot import and the page's. */
async function threeRoads(folder: string, books: readonly string[]) {
  const pipes = ["host", "one-shot", "page"].map((name) => startHostPipe(pipeTool!, join(folder, `${name}.sqlite3`)));
  const [host, oneShot, page] = pipes;
  const dbs = await Promise.all(
    pipes.map(async (pipe) => {
      const db = await openDb(commandDriver(pipe.call));
      for (const sql of books) await db.run(sql);
      return db;
    }),
  );
  const path = join(folder, "transfers.qif");
  return {
    staged: dbs[0],
    oneShot: dbs[1],
    page: dbs[2],
    /** Imports the file on each road; answers the staged road's summary and the page's reading and preview. */
    async import(text: string) {
      writeFileSync(path, text);
      await host.handOut(path);
      const summary = await host.call<{ warnings: string[]; new: number }>("import_stage_file", { path, dateOrder: "MDY" });
      const staged = await host.call<StagedRow[]>("import_preview_page", { offset: 0, limit: 5000, status: null });
      await host.call("import_commit", { today: utcToday() });
      await oneShot.handOut(path);
      await oneShot.call("import_qif_file", { path });
      const parsed = qifToParsedImport(decodeImportText(new TextEncoder().encode(text)).text);
      const preview = await previewImport(dbs[2], parsed, await matchImportAccounts(dbs[2], parsed));
      await dbs[2].tx((t) => commitImportPreview(t, preview), "Import");
      return { summary, staged, parsed, preview };
    },
    close: () => Promise.all([host.close(), oneShot.close(), page.close()]),
  };
}

const threeCurrencies = [["Checking", "USD"], ["Euro", "EUR"], ["Yen", "JPY"]].map(
  ([name, currency]) => `INSERT INTO accounts (name, type, currency) VALUES ('${name}', 'checking', '${currency}')`,
);

describe.skipIf(!pipeTool)("the QIF roads on transfers between accounts of two currencies", () => {
  it.each(twoCurrencies)("book %s once, also when imported twice", async (_, text, balances, booked, warned) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-currency-parity-"));
    const roads = await threeRoads(folder, threeCurrencies);
    try {
      const shown = (list: { name: string; balance: number }[]) => list.filter((a) => balances.some((b) => b.name === a.name));
      for (const round of [1, 2]) {
        const { summary, parsed, preview } = await roads.import(text);
        const hostEntries = await entries(roads.staged);
        expect(shown(hostEntries.accounts), `round ${round}`).toEqual(balances);
        expect(hostEntries.txns.length).toBe(booked);
        expect(await entries(roads.page)).toEqual(hostEntries);
        expect(await entries(roads.oneShot)).toEqual(hostEntries);
        expect(summary.warnings).toEqual([...parsed.warnings, ...preview.warnings]);
        expect(summary.warnings.length).toBe(round === 1 ? warned : 0);
        if (round === 2) expect(summary.new).toBe(0);
      }
    } finally {
      await roads.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// Where more than one line could be the other side of a transfer, each road pairs by what the lines
// say before the order of the file and tells the choice in the same words; a duplicate is never the
// other side of a new line; a split line pairs with the other account's split line; a line alone
// books its other side at the rate of its date.
const qif = (...sections: [string, string[]][]) =>
  sections.map(([name, records]) => `!Account\nN${name}\nTBank\n^\n!Type:Bank\n${records.map((r) => `${r}\n^\n`).join("")}`).join("");
const accounts = (...list: [string, string][]) =>
  list.map(([name, currency]) => `INSERT INTO accounts (name, type, currency) VALUES ('${name}', 'checking', '${currency}')`);
const euroAtRate = [...accounts(["Checking", "USD"], ["Euro", "EUR"]), "INSERT INTO fx_rates (currency, date, rate) VALUES ('EUR', '2024-01-01', 1.1)"];
const line = (amount: string, other: string, payee?: string) => `D3/01/24\nT${amount}\n${payee ? `P${payee}\n` : ""}L[${other}]`;
const wise = (amount: string, other: string) => line(amount, other, "Wise");
const topUps: [string, string[]][] = [["Euro", [line("45.00", "Checking", "Top-up small")]], ["Checking", [line("-100.00", "Euro", "Top-up big"), line("-50.00", "Euro", "Top-up small")]]];
const splitBoth = qif(
  ["Checking", ["D3/05/24\nT-130.00\nPSplitBoth\nSFood\n$-20.00\nS[Savings]\n$-110.00"]],
  ["Savings", ["D3/05/24\nT115.00\nPSplitBoth\nS[Checking]\n$110.00\nSGifts\n$5.00"]],
);
const checkingToSavings: [string, string[]] = ["Checking", [wise("-110.00", "Savings")]];
const savingsFromChecking: [string, string[]] = ["Savings", [wise("110.00", "Checking")]];
const paidFromChecking = qif(["Checking", ["D3/05/24\nT-110.00\nPSB\nL[Savings]"]]);
const receivedWithAGift = qif(["Savings", ["D3/05/24\nT115.00\nPSB\nS[Checking]\n$110.00\nSGifts\n$5.00"]]);
const rankedDayLines = 256;
const chosen = (between: string, paired: string, alone: string) =>
  `More than one line could be the other side of a transfer between ${between} on 2024-03-01: paired ${paired}; booked with an other side of its own ${alone}. Check them after import`;

interface PairingCase {
  books: string[];
  /** Imported in turn; the warnings are the last one's, as the page's preview gives them. */
  files: string[];
  balances: Record<string, number>;
  warnings: string[];
}

const pairingCases: [string, PairingCase][] = [
  ["a line alone between currencies at the rate of its date, one to one without a rate", {
    books: [...accounts(["Checking", "USD"], ["Yen", "JPY"], ["Euro", "EUR"], ["Pounds", "GBP"]), "INSERT INTO fx_rates (currency, date, rate) VALUES ('JPY', '2024-01-01', 0.007), ('EUR', '2024-01-01', 1.1)"],
    files: [qif(["Checking", ["D03/01/2024\nT-50.00\nPTo yen\nL[Yen]", "D03/01/2024\nT-50.00\nPTo euro\nL[Euro]", "D03/01/2024\nT-50.00\nPTo pounds\nL[Pounds]"]])],
    balances: { Checking: -15000, Euro: 4545, Pounds: 5000, Yen: 7143 },
    warnings: [],
  }],
  ...(["-110.00,-220.00", "-220.00,-110.00"].map((order): [string, PairingCase] => [`a day already booked, Checking's lines ${order}: the new lines pair among themselves`, {
    books: accounts(["Checking", "USD"], ["Euro", "EUR"]),
    files: [
      qif(["Checking", [wise("-110.00", "Euro")]], ["Euro", [wise("100.00", "Checking")]]),
      qif(["Checking", order.split(",").map((t) => wise(t, "Euro"))], ["Euro", [wise("200.00", "Checking"), wise("100.00", "Checking")]]),
    ],
    balances: { Checking: -33000, Euro: 30000 },
    warnings: [],
  }])),
  ...[["50.00", "100.00"], ["100.00", "50.00"]].map(([a, b]): [string, PairingCase] => [`the nearest amount at the rate of the day, Euro's lines ${a} then ${b}`, {
    books: euroAtRate,
    files: [qif(["Checking", [line("-110.00", "Euro")]], ["Euro", [line(a, "Checking"), line(b, "Checking")]])],
    balances: { Checking: -11000 - 5500, Euro: 15000 },
    warnings: [chosen("Checking and Euro", "Checking -110.00 with Euro 100.00", "Euro 50.00")],
  }]),
  ["the nearest amount at the rate of the day, Euro's section first", {
    books: euroAtRate,
    files: [qif(["Euro", [line("50.00", "Checking"), line("100.00", "Checking")]], ["Checking", [line("-110.00", "Euro")]])],
    balances: { Checking: -11000 - 5500, Euro: 15000 },
    warnings: [chosen("Euro and Checking", "Euro 100.00 with Checking -110.00", "Euro 50.00")],
  }],
  ["an equal payee before the amount, each side keeping its own, Euro's section first", {
    books: euroAtRate,
    files: [qif(...topUps)],
    balances: { Checking: -15000, Euro: 4500 + 9091 },
    warnings: [chosen("Euro and Checking", "Euro 45.00 Top-up small with Checking -50.00 Top-up small", "Checking -100.00 Top-up big")],
  }],
  ["an equal payee before the amount, each side keeping its own, Checking's section first", {
    books: euroAtRate,
    files: [qif(...[...topUps].reverse())],
    balances: { Checking: -15000, Euro: 4500 + 9091 },
    warnings: [chosen("Checking and Euro", "Checking -50.00 Top-up small with Euro 45.00 Top-up small", "Checking -100.00 Top-up big")],
  }],
  ["lines that say the same, which leave no choice", {
    books: euroAtRate,
    files: [qif(["Checking", [wise("-110.00", "Euro")]], ["Euro", [wise("100.00", "Checking"), wise("100.00", "Checking")]])],
    balances: { Checking: -22000, Euro: 20000 },
    warnings: [],
  }],
  ...[["USD"], ["EUR"]].map(([currency]): [string, PairingCase] => [`a transfer split on both sides, the savings in ${currency}`, {
    books: [...accounts(["Checking", "USD"], ["Savings", currency]), "INSERT INTO fx_rates (currency, date, rate) VALUES ('EUR', '2024-01-01', 1.1)"],
    files: [splitBoth],
    balances: { Checking: -13000, Savings: 11500 },
    warnings: [],
  }]),
  ["two new accounts in one currency whose lines name each other with other amounts", {
    books: [],
    files: [qif(["Checking", ["D5/12'24\nT-110.00\nL[Euro Account]"]], ["Euro Account", ["D5/12'24\nT100.00\nL[Checking]"]])],
    balances: { Checking: -21000, "Euro Account": 21000 },
    warnings: [
      "These look like the two sides of one transfer between currencies: Checking -110.00 and Euro Account 100.00 on 2024-05-12 name each other, " +
        "but both accounts are kept in USD, so each would be booked with an other side of its own. " +
        "Choose each new account's currency in the preview, or add the account in its currency first",
    ],
  }],
  ...[["first"], ["second"]].map(([place]): [string, PairingCase] => [`a line the books may hold already (a possible duplicate), listed ${place}, and its other side`, {
    books: [...accounts(["Checking", "USD"], ["Savings", "USD"]), "INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-02-28', -11000)"],
    files: [qif(...(place === "first" ? [checkingToSavings, savingsFromChecking] : [savingsFromChecking, checkingToSavings]))],
    // Neither is booked until the person ticks the possible duplicate, which then books both sides.
    balances: { Checking: -11000, Savings: 0 },
    warnings: [],
  }]),
  // One transfer in two files: the split's line finds the other side the first file booked, in
  // either order, and each file imported again is booked already.
  ...[["USD"], ["EUR"]].flatMap(([currency]) =>
    [["plain side", [paidFromChecking, receivedWithAGift]], ["split side", [receivedWithAGift, paidFromChecking]]].map(([first, files]): [string, PairingCase] => [
      `one transfer in two files, the ${first} imported first, the savings in ${currency}`,
      { books: accounts(["Checking", "USD"], ["Savings", currency]), files: [...files, ...files], balances: { Checking: -11000, Savings: 11500 }, warnings: [] },
    ]),
  ),
  ["one transfer in two files whose split has no line the first file did not book", {
    books: accounts(["Checking", "USD"], ["Savings", "USD"]),
    files: [
      qif(["Checking", ["D3/05/24\nT-110.00\nPSB\nL[Savings]", "D3/05/24\nT-5.00\nPSB\nL[Savings]"]]),
      qif(["Savings", ["D3/05/24\nT115.00\nPSB\nS[Checking]\n$110.00\nS[Checking]\n$5.00"]]),
    ],
    balances: { Checking: -11500, Savings: 11500 },
    warnings: [],
  }],
  // One transfer between currencies from two banks' files, each converting at its own rate: the
  // second file's line finds the side the first booked, in either order, plain or split.
  ...(
    [
      ["plain lines on one day", "3/05/24", "-110.00", "3/05/24", "T104.50\nPSB\nL[Checking]", { Checking: -11000, Savings: 10000 }, { Checking: -11495, Savings: 10450 }],
      ["a split on one day", "3/05/24", "-110.00", "3/05/24", "T104.50\nPSB\nS[Checking]\n$99.50\nSGifts\n$5.00", { Checking: -11000, Savings: 10500 }, { Checking: -10945, Savings: 10450 }],
      ["plain lines a day apart", "3/01/24", "-100.00", "3/02/24", "T90.00\nPSB\nL[Checking]", { Checking: -10000, Savings: 9091 }, { Checking: -9900, Savings: 9000 }],
      ["a split three days apart", "3/05/24", "-110.00", "3/08/24", "T104.50\nPSB\nS[Checking]\n$99.50\nSGifts\n$5.00", { Checking: -11000, Savings: 10000 }, { Checking: -10945, Savings: 10450 }],
      ["plain lines four days apart", "3/05/24", "-110.00", "3/09/24", "T104.50\nPSB\nL[Checking]", { Checking: -22495, Savings: 20450 }, { Checking: -22495, Savings: 20450 }],
      ["plain lines further apart in amount than a bank's rate", "3/05/24", "-110.00", "3/05/24", "T110.00\nPSB\nL[Checking]", { Checking: -11000, Savings: 10000 }, { Checking: -12100, Savings: 11000 }],
    ] as const
  ).flatMap(([shape, sentOn, sent, receivedOn, received, dollarsFirst, eurosFirst]) => {
    const dollars = qif(["Checking", [`D${sentOn}\nT${sent}\nPSB\nL[Savings]`]]);
    const euros = qif(["Savings", [`D${receivedOn}\n${received}`]]);
    return [
      ["dollars", [dollars, euros], dollarsFirst],
      ["euros", [euros, dollars], eurosFirst],
    ].map(([first, files, balances]): [string, PairingCase] => [`one transfer between currencies in two files, ${shape}, the ${first} first`, {
      books: [...accounts(["Checking", "USD"], ["Savings", "EUR"]), "INSERT INTO fx_rates (currency, date, rate) VALUES ('EUR', '2024-01-01', 1.1)"],
      files: files as string[],
      balances: balances as Record<string, number>,
      warnings: [],
    }]);
  }),
  ["the two sides of one transfer a day apart", {
    books: accounts(["Checking", "USD"], ["Savings", "USD"]),
    files: [qif(["Checking", ["D3/01/24\nT-100.00\nPMove\nL[Savings]"]], ["Savings", ["D3/02/24\nT100.00\nPMove\nL[Checking]"]])],
    balances: { Checking: -20000, Savings: 20000 },
    warnings: [
      "These look like the two sides of one transfer: Checking -100.00 Move on 2024-03-01 and Savings 100.00 Move on 2024-03-02 name each other, " +
        "but their dates differ, so each would be booked with an other side of its own. Check them after import",
    ],
  }],
  ["a transfer whose other side the books hold two days before, not as a transfer", {
    books: [...accounts(["Checking", "USD"], ["Savings", "USD"]), "INSERT INTO transactions (account_id, date, amount) VALUES (1, '2024-02-29', -10000)"],
    files: [qif(["Savings", ["D3/02/24\nT100.00\nPMove\nL[Checking]"]])],
    balances: { Checking: -20000, Savings: 10000 },
    warnings: [
      "This looks like the other side of an entry already booked: Savings 100.00 Move on 2024-03-02 names Checking -100.00, booked on 2024-02-29, " +
        "so it would be booked with an other side of its own. Check it after import",
    ],
  }],
  ...(
    [
      ["plain lines", "D3/01/24\nT-75.00\nPMove\nL[Savings]", "D3/01/24\nT74.00\nPMove\nL[Checking]", { Checking: -7500 - 7400, Savings: 7500 + 7400 }],
      ["split lines", "D3/01/24\nT-80.00\nPMove\nSFood\n$-5.00\nS[Savings]\n$-75.00", "D3/01/24\nT75.00\nPMove\nS[Checking]\n$74.00\nSGifts\n$1.00", { Checking: -8000 - 7400, Savings: 7500 + 7500 }],
    ] as const
  ).map(([kind, checking, savings, balances]): [string, PairingCase] => [`${kind} of one day in one currency that disagree`, {
    books: accounts(["Checking", "USD"], ["Savings", "USD"]),
    files: [qif(["Checking", [checking]], ["Savings", [savings]])],
    balances,
    warnings: [
      "These look like the two sides of one transfer: Checking -75.00 Move and Savings 74.00 Move on 2024-03-01 name each other, but their amounts differ, so each would be booked with an other side of its own. Check them after import",
    ],
  }]),
  ["one payee on both sides in other letters", {
    books: [],
    files: [qif(["Checking", [line("-5.00", "Savings", "Wise")]], ["Savings", [line("5.00", "Checking", "WISE")]])],
    balances: { Checking: -500, Savings: 500 },
    warnings: [],
  }],
  ["the other side's payee written in other letters by a later entry", {
    books: [],
    files: [qif(["Checking", [line("-5.00", "Savings", "Wise")]], ["Savings", [line("5.00", "Checking", "transfer in"), "D3/02/24\nT1.00\nPTransfer In"]])],
    balances: { Checking: -500, Savings: 600 },
    warnings: [],
  }],
  ["an account whose section the file lists twice", {
    books: euroAtRate,
    files: [qif(["Euro", [line("100.00", "Checking")]], ["Checking", [line("-55.00", "Euro")]], ["Euro", [line("50.00", "Checking")]], ["Checking", [line("-110.00", "Euro")]])],
    balances: { Checking: -16500, Euro: 15000 },
    warnings: ["More than one line could be the other side of a transfer between Euro and Checking on 2024-03-01: paired Euro 100.00 with Checking -110.00; Euro 50.00 with Checking -55.00. Check them after import"],
  }],
  ["more lines on one day between two accounts than are ranked", {
    books: [],
    files: [qif(["Checking", Array.from({ length: rankedDayLines / 2 + 1 }, () => line("-1.00", "Savings"))], ["Savings", Array.from({ length: rankedDayLines / 2 + 1 }, () => line("1.00", "Checking"))])],
    balances: { Checking: -12900, Savings: 12900 },
    warnings: [`More than ${rankedDayLines} transfers between Checking and Savings on 2024-03-01: paired in the order of the file, check them after import`],
  }],
];

/** The large QIF screen offers no currency for a new account: its warning says only to add the account first. */
const onTheLargeQifScreen = (warning: string) =>
  warning.replace("Choose each new account's currency in the preview, or add the account in its currency first", "Add the account in its currency first");

describe.skipIf(!pipeTool)("the QIF roads on the two sides of transfers", () => {
  it.each(pairingCases)("pair %s alike", async (_, { books, files, balances, warnings }) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-pairing-parity-"));
    const roads = await threeRoads(folder, books);
    try {
      let last;
      for (const text of files) last = await roads.import(text);
      const { summary, staged, parsed, preview } = last!;
      const pageEntries = await entries(roads.page);
      expect(Object.fromEntries(pageEntries.accounts.map((a) => [a.name, a.balance]))).toEqual(balances);
      expect(preview.warnings).toEqual(warnings);
      expect(summary.warnings).toEqual([...parsed.warnings, ...preview.warnings].map(onTheLargeQifScreen));
      expect(shown(staged)).toEqual(shown(previewRows(preview)));
      expect(await entries(roads.staged)).toEqual(pageEntries);
      expect(await entries(roads.oneShot)).toEqual(pageEntries);
    } finally {
      await roads.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// Names of the books written in a file in other capitals, in several scripts (Turkish too), or
// decomposed (a letter followed by its combining mark, as files made on some systems are), or with
// other spaces or zero-width characters: every road finds the names the books hold, makes each new
// name once and stores it composed, and a second import of the file finds every entry booked.
// Where the books hold two names of one key (an earlier build made them), a name spelt as one of
// them finds that one: `booked` gives each entry's payee and category or [account], in file order.
const nameBooks = (names: Record<string, string[]>) =>
  Object.entries(names).flatMap(([table, list]) => list.map((name) => `INSERT INTO ${table} (name${table === "accounts" ? ", type" : ""}) VALUES ('${name}'${table === "accounts" ? ", 'checking'" : ""})`));

const nameCases: [string, string[], string, Record<string, string[]>, string[]?][] = [
  [
    "names of the books in other capitals",
    nameBooks({ accounts: ["Girokonto", "Épargne"], categories: ["Φαγητό", "Ärzte", "Продукты"], payees: ["Müller GmbH", "İstanbul Kebap", "Σοφία"] }),
    qif(["GIROKONTO", [
      "D03/01/2024\nT-10.00\nPMÜLLER GMBH\nLΦΑΓΗΤΌ",
      "D03/02/2024\nT-20.00\nPİSTANBUL KEBAP\nLÄRZTE",
      "D03/03/2024\nT-30.00\nPISTANBUL KEBAP\nLärzte",
      "D03/04/2024\nT-40.00\nPΣΟΦΊΑ\nLПРОДУКТЫ",
      "D03/05/2024\nT-50.00\nPMüller GmbH\nL[ÉPARGNE]",
    ]]),
    { accounts: ["Girokonto", "Épargne"], categories: ["Ärzte", "Продукты", "Φαγητό"], payees: ["Müller GmbH", "Σοφία", "İstanbul Kebap"] },
  ],
  [
    "names written decomposed, of the books and new ones",
    nameBooks({ accounts: ["Girokonto Süd"], categories: ["Gebühren"], payees: ["Müller GmbH"] }),
    qif(["Girokonto Su\u0308d", [
      "D03/01/2024\nT-10.00\nPMu\u0308ller GmbH\nLGebu\u0308hren",
      "D03/02/2024\nT-20.00\nPSu\u0308dbahn\nLFa\u0308rber",
      "D03/03/2024\nT-30.00\nPSÜDBAHN\nLFÄRBER",
      "D03/04/2024\nT-40.00\nPMÜLLER GMBH\nL[Konto Mu\u0308nchen]",
      "D03/05/2024\nT-50.00\nPMüller GmbH\nL[KONTO MÜNCHEN]",
    ]]),
    { accounts: ["Girokonto Süd", "Konto München"], categories: ["Färber", "Gebühren"], payees: ["Müller GmbH", "Südbahn"] },
  ],
  [
    "names in Turkish capitals, or with other spaces or zero-width characters",
    nameBooks({
      accounts: ["Girokonto", "Işık Hesabı"],
      categories: ["Kırtasiye", "Diyarbakır Kebap"],
      payees: ["Kırtasiye", "Işık Market", "Stadtwerke\u00a0Köln", "Re\u200bnt"],
    }),
    qif(["GIROKONTO", [
      "D03/01/2024\nT-10.00\nPKIRTASİYE\nLKIRTASİYE",
      "D03/02/2024\nT-20.00\nPIŞIK MARKET\nLDİYARBAKIR KEBAP",
      "D03/03/2024\nT-30.00\nPStadtwerke Köln\nL[IŞIK HESABI]",
      "D03/04/2024\nT-40.00\nPRENT\nLKırtasiye",
    ]]),
    {
      accounts: ["Girokonto", "Işık Hesabı"],
      categories: ["Kırtasiye", "Diyarbakır Kebap"],
      payees: ["Kırtasiye", "Işık Market", "Stadtwerke\u00a0Köln", "Re\u200bnt"],
    },
    [
      "Girokonto: Kırtasiye Kırtasiye",
      "Girokonto: Işık Market Diyarbakır Kebap",
      "Girokonto: Stadtwerke\u00a0Köln [Işık Hesabı]",
      "Işık Hesabı: Stadtwerke\u00a0Köln [Girokonto]",
      "Girokonto: Re\u200bnt Kırtasiye",
    ],
  ],
  [
    "two names of one key that the books hold, each spelt exactly",
    nameBooks({ accounts: ["Girokonto", "Épargne", "épargne"], categories: ["Épargne", "épargne"], payees: ["Müller GmbH", "MÜller GmbH"] }),
    qif(["Girokonto", [
      "D03/01/2024\nT-10.00\nPMÜller GmbH\nL[épargne]",
      "D03/02/2024\nT-20.00\nPMüller GmbH\nL[Épargne]",
      "D03/03/2024\nT-30.00\nPMÜLLER GMBH\nLépargne",
      "D03/04/2024\nT-40.00\nPMU\u0308ller GmbH\nLÉPARGNE",
    ]]),
    { accounts: ["Girokonto", "Épargne", "épargne"], categories: ["Épargne", "épargne"], payees: ["Müller GmbH", "MÜller GmbH"] },
    [
      "Girokonto: MÜller GmbH [épargne]",
      "épargne: MÜller GmbH [Girokonto]",
      "Girokonto: Müller GmbH [Épargne]",
      "Épargne: Müller GmbH [Girokonto]",
      "Girokonto: Müller GmbH épargne",
      "Girokonto: MÜller GmbH Épargne",
    ],
  ],
  [
    "an account of the file spelt as one of two accounts of one key that the books hold",
    nameBooks({ accounts: ["Épargne", "épargne"] }),
    qif(["épargne", ["D03/01/2024\nT5.00\nPZinsen"]], ["ÉPARGNE", ["D03/02/2024\nT6.00\nPZinsen"]]),
    { accounts: ["Épargne", "épargne"], categories: [], payees: ["Zinsen"] },
    ["épargne: Zinsen ", "épargne: Zinsen "],
  ],
];

/** Each entry, by date and its account first stored first, as its account, its payee and its line's category or [account]. */
async function bookedNames(db: Db): Promise<string[]> {
  const rows = await db.query<{ account: string; payee: string; category: string | null; other: string | null }>(
    "SELECT a.name AS account, p.name AS payee, c.name AS category, o.name AS other FROM transactions t JOIN accounts a ON a.id = t.account_id " +
      "LEFT JOIN payees p ON p.id = t.payee_id LEFT JOIN all_splits s ON s.txn_id = t.id " +
      "LEFT JOIN categories c ON c.id = s.category_id LEFT JOIN accounts o ON o.id = s.transfer_account_id ORDER BY t.date, a.id",
  );
  return rows.map((r) => `${r.account}: ${r.payee} ${r.category ?? (r.other === null ? "" : `[${r.other}]`)}`);
}

async function names(db: Db): Promise<Record<string, string[]>> {
  const list = async (table: string) => (await db.query<{ name: string }>(`SELECT name FROM ${table}`)).map((r) => r.name).sort();
  return { accounts: await list("accounts"), categories: await list("categories"), payees: await list("payees") };
}

describe.skipIf(!pipeTool)("the QIF roads on names in other capitals and forms", () => {
  it.each(nameCases)("find %s alike, and make no second name", async (_, books, text, expected, booked) => {
    const folder = mkdtempSync(join(tmpdir(), "bramloft-names-parity-"));
    const roads = await threeRoads(folder, books);
    const sorted = Object.fromEntries(Object.entries(expected).map(([table, list]) => [table, [...list].sort()]));
    try {
      for (const round of [1, 2]) {
        const { summary } = await roads.import(text);
        if (round === 2) expect(summary.new).toBe(0);
        const pageEntries = await entries(roads.page);
        for (const db of [roads.page, roads.staged, roads.oneShot]) {
          expect(await names(db), `round ${round}`).toEqual(sorted);
          if (booked) expect(await bookedNames(db), `round ${round}`).toEqual(booked);
        }
        expect(await entries(roads.staged)).toEqual(pageEntries);
        expect(await entries(roads.oneShot)).toEqual(pageEntries);
      }
    } finally {
      await roads.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
