// Every hand-written import file, read, previewed and committed as the import view does, on each
// road: the import is one undo step that leaves every table as it was, the import and its undo
// each make every view read everything again, and the same file read again brings nothing new.

import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import type { Db } from "../core/db";
import { openDb } from "../core/openDb";
import { driverFactories, fileContent } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { undoLast } from "../core/undo";
import { installUndo, undoLabel } from "../core/undoLog";
import { checkIntegrity } from "../core/integrity";
import { commitImportPreview } from "./commitImport";
import { csvToParsedImport, guessCsvMapping, type CsvMapping } from "./csvReader";
import { fixtureText } from "./importFixtures";
import { detectFormat, parseImportText } from "./importFormat";
import { matchImportAccounts, previewImport, type ImportPreview } from "./importPreview";
import type { ParsedImport } from "./parsedImport";
import { parseCsv } from "../core/parseCsv";

/** The column choices a user makes for the CSV files the guess cannot map alone. */
const csvChoices: Record<string, Partial<CsvMapping>> = { "card-noheader.tsv": { payee: 1, amount: 2, invert: true } };

function readFixture(name: string): ParsedImport {
  const text = fixtureText(name);
  const format = detectFormat(name, text);
  if (format !== "csv") return parseImportText(format, text);
  const rows = parseCsv(text);
  const parsed = csvToParsedImport(rows, { ...guessCsvMapping(rows), ...csvChoices[name] });
  parsed.accounts[0].name = name.replace(/\.[^.]*$/, "");
  return parsed;
}

async function preview(db: Db, parsed: ParsedImport, targets?: (number | null)[]): Promise<ImportPreview> {
  return previewImport(db, parsed, targets ?? (await matchImportAccounts(db, parsed)));
}

const commit = (db: Db, p: ImportPreview) => db.tx((t) => commitImportPreview(t, p), "Import");

const entries = (p: ImportPreview) => p.accounts.flatMap((a) => [...a.txns, ...a.inv]);

/** Books that exist before the import: an account holding one transaction, an earlier change to undo. */
async function books(open: () => Promise<import("../core/dbDriver").DbDriver>): Promise<Db> {
  const db = await openDb(await open());
  await installUndo(db);
  await db.tx(async (t) => {
    const id = await createAccount(t, { name: "Household", type: "cash" });
    await saveTransaction(t, { accountId: id, date: "2023-12-01", payee: "Corner Shop", splits: [{ amount: -500 }] });
  }, "Opening");
  return db;
}

const fixtures = ["books.qif", "bank.ofx", "bank-xml.ofx", "brokerage.qfx", "401k.ofx", "twice.ofx", "yen.ofx", "comma.csv", "semicolon.csv", "debit-credit.csv", "card-noheader.tsv"];

describe.each(driverFactories)("import files on the $name road", ({ open }) => {
  it.each(fixtures)("%s: one undo step back to the books as they were; read again, nothing is new", async (name) => {
    const db = await books(open);
    const before = await fileContent(db);
    const first = await preview(db, readFixture(name));
    const opened = db.changes.version;
    const counts = await commit(db, first);
    // The import's own undo statement tells no rows: every view reads everything again.
    expect(db.changes.since(opened)).toBe("all");
    expect(counts.transactions + counts.investments).toBe(entries(first).filter((e) => e.include).length);
    expect(counts.transactions + counts.investments).toBeGreaterThan(0);
    expect(await checkIntegrity(db)).toEqual([]);

    const again = await preview(db, readFixture(name));
    expect(entries(again).filter((e) => e.include)).toEqual([]);

    expect(await undoLabel(db)).toBe("Import");
    const imported = db.changes.version;
    expect(await undoLast(db)).toBe("Import");
    expect(db.changes.since(imported)).toBe("all");
    expect(await fileContent(db)).toEqual(before);
    expect(await undoLabel(db)).toBe("Opening");
  });

  it("imports a file holding one statement twice into one new account, each bank id once", async () => {
    const db = await books(open);
    const p = await preview(db, readFixture("twice.ofx"));
    expect(p.accounts[1].txns.map((t) => [t.status, t.note])).toEqual([
      ["duplicate", "Same bank transaction id"],
      ["duplicate", "Same bank transaction id"],
      ["new", undefined],
    ]);
    for (const t of p.accounts[1].txns) t.include = true;
    const counts = await commit(db, p);
    expect(counts).toMatchObject({ accountsCreated: 1, transactions: 5 });
    expect(counts.accountIds[0]).toBe(counts.accountIds[1]);
    expect(await db.query("SELECT fitid, COUNT(*) AS n FROM transactions WHERE account_id = ? GROUP BY fitid ORDER BY fitid", [counts.accountIds[0]])).toEqual([
      { fitid: null, n: 2 },
      { fitid: "F1", n: 1 },
      { fitid: "F2", n: 1 },
      { fitid: "F3", n: 1 },
    ]);
  });

  it.each(["comma.csv", "books.qif", "yen.ofx"])("finds every entry of %s again in a JPY account", async (name) => {
    const db = await books(open);
    const parsed = readFixture(name);
    const yen = await createAccount(db, { name: "Yen", type: "checking", currency: "JPY" });
    const targets = parsed.accounts.map((_, i) => (i === 0 ? yen : null));
    await commit(db, await preview(db, parsed, targets));
    const again = await preview(db, readFixture(name), targets);
    expect(again.accounts[0].txns.length).toBeGreaterThan(0);
    expect(again.accounts[0].txns.filter((t) => t.status !== "duplicate" && t.status !== "counterpart")).toEqual([]);
  });
});
