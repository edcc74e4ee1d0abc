import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { localToday } from "../../core/dates";
import type { Db } from "../../core/db";
import { checkIntegrity } from "../../core/integrity";
import { roundHalfUp } from "../../core/money";
import { openDb } from "../../core/openDb";
import { driverFactories, fileContent } from "../../platform/testSupport";
import { demoToday } from "./demoToday";
import { loadDemoData } from "./loadDemoData";
import { demoAmount, demoPick, seededRandom } from "./seededRandom";

// The digest of every row of the books built around 2024-06-30. It changes whenever anything that
// the demonstration writes changes: a new value is right only when the change was meant.
const goldenDigest = "d379ed25c7c4422a31846fa316278a384309d904010a07ac7cadab19e7d1edb1";

/**
 * Every row of every table, each with its columns in name order (the host answers them so) and
 * without the clock's own column, the time a transaction was written.
 */
async function digest(db: Db): Promise<string> {
  const content = Object.entries(await fileContent(db)).map(([table, rows]) => [
    table,
    rows
      .map((row) => {
        const { created_at: _, ...values } = JSON.parse(row) as Record<string, unknown>;
        return JSON.stringify(Object.entries(values).sort(([a], [b]) => (a < b ? -1 : 1)));
      })
      .sort(),
  ]);
  return createHash("sha256").update(JSON.stringify(content)).digest("hex");
}

const balanceOf = async (db: Db, name: string) =>
  (await db.get<{ balance_cached: number }>("SELECT balance_cached FROM accounts WHERE name = ?", [name]))?.balance_cached;

describe("the demonstration's generator", () => {
  it("is Mulberry32 seeded with 42, bit for bit", () => {
    const draw = seededRandom(42);
    expect([draw(), draw()]).toEqual([0.6011037519201636, 0.44829055899754167]);
  });

  it.each([
    { u: 0, lo: 55, hi: 75, amount: 5500 },
    { u: 0.5, lo: 55, hi: 75, amount: 6500 },
    { u: 0.125, lo: 0, hi: 0.2, amount: 3 }, // 2.5 hundredths: the half goes up
  ])("turns the draw $u into an amount between $lo and $hi", ({ u, lo, hi, amount }) => {
    expect(demoAmount(() => u, lo, hi)).toBe(amount);
  });

  it("picks by the draw's share of the list", () => {
    expect([0, 0.49, 0.5, 0.999].map((u) => demoPick(() => u, ["a", "b"]))).toEqual(["a", "a", "b", "b"]);
  });
});

describe.each(driverFactories)("the demonstration data on the $name road", ({ open }) => {
  it("is the same rows on every run and every road, and passes the integrity checks", async () => {
    const db = await openDb(await open());
    await loadDemoData(db, "2024-06-30");
    expect(await digest(db)).toBe(goldenDigest);
    expect(await checkIntegrity(db)).toEqual([]);
  });

  it("fails whole when the books already hold its accounts", async () => {
    const db = await openDb(await open());
    await loadDemoData(db, "2024-06-30");
    const before = await digest(db);
    await expect(loadDemoData(db, "2024-06-30")).rejects.toThrow("An account named Chase Checking already exists");
    expect(await digest(db)).toBe(before);
  });
});

describe("the demonstration's books", () => {
  const [browser] = driverFactories;

  it("owe on the mortgage what its payments left: the opening loan less every principal part", async () => {
    const db = await openDb(await browser.open());
    await loadDemoData(db, "2024-06-30");
    let owed = 31200000;
    for (let month = 0; month < 25; month++) owed -= 214500 - roundHalfUp((owed * 0.0425) / 12) - 41000;
    expect(await balanceOf(db, "Home Mortgage")).toBe(-owed);
    expect(await db.get("SELECT principal, rate, per_year, first_payment, payment FROM loans")).toEqual({
      principal: 31200000,
      rate: 4.25,
      per_year: 12,
      first_payment: "2022-06-01",
      payment: 173500,
    });
  });

  it("built on the 10th, hold nothing after it and leave that month's card charges unpaid", async () => {
    const db = await openDb(await browser.open());
    await loadDemoData(db, "2024-06-10");
    expect(await db.get("SELECT MAX(date) AS last FROM transactions")).toEqual({ last: "2024-06-10" });
    const card = await db.get<{ id: number }>("SELECT id FROM accounts WHERE name = 'Amex Blue Cash'");
    const [lastPayment] = await db.query<{ date: string }>(
      "SELECT t.date FROM transactions t JOIN payees p ON p.id = t.payee_id WHERE p.name = 'Amex Payment' AND t.account_id <> ? ORDER BY t.date DESC",
      [card!.id],
    );
    expect(lastPayment.date).toBe("2024-05-25");
    const unpaid = await db.get<{ total: number; n: number }>(
      "SELECT SUM(amount) AS total, COUNT(*) AS n FROM transactions WHERE account_id = ? AND date >= '2024-06-01'",
      [card!.id],
    );
    expect(unpaid!.n).toBeGreaterThan(2);
    expect(await balanceOf(db, "Amex Blue Cash")).toBe(unpaid!.total);
  });

  // Dates of every kind: the 15th is a brokerage buy's day, whose AAPL buy falls on the day after.
  it.each(["2026-12-15", "2024-06-15", "2025-01-15", "2024-02-29", "2024-06-10", "2024-06-30", "2025-12-31", "2026-03-01"])(
    "built on %s, hold no transaction, investment entry, price or rate dated after it",
    async (today) => {
      const db = await openDb(await browser.open());
      await loadDemoData(db, today);
      const last = await db.get(
        "SELECT (SELECT MAX(date) FROM transactions) AS transactions, (SELECT MAX(date) FROM inv_txns) AS entries, " +
          "(SELECT MAX(date) FROM prices) AS prices, (SELECT MAX(date) FROM fx_rates) AS rates",
      );
      expect(Object.entries(last ?? {}).filter(([, date]) => (date as string) > today)).toEqual([]);
    },
  );

  it("bring the Wise top-ups into euros at each month's rate", async () => {
    const db = await openDb(await browser.open());
    await loadDemoData(db, "2024-06-30");
    const arrivals = await db.query<{ amount: number; rate: number }>(
      "SELECT t.amount, r.rate FROM transactions t JOIN accounts a ON a.id = t.account_id JOIN payees p ON p.id = t.payee_id " +
        "JOIN fx_rates r ON r.currency = 'EUR' AND r.date = substr(t.date, 1, 8) || '01' WHERE a.name = 'Wise Euro' AND p.name = 'Wise top-up'",
    );
    expect(arrivals).toHaveLength(9);
    for (const { amount, rate } of arrivals) expect(amount).toBe(roundHalfUp(50000 / rate));
  });

  it("refuse a day that is no date instead of counting months towards it", async () => {
    const db = await openDb(await browser.open());
    await expect(loadDemoData(db, "2024-13-01")).rejects.toThrow("Not a date (YYYY-MM-DD): 2024-13-01");
    expect(await db.query("SELECT id FROM accounts")).toEqual([]);
  });
});

describe("the day the address asks for", () => {
  it.each([
    ["2024-06-30", "2024-06-30"],
    ["2024-02-29", "2024-02-29"],
    ["2023-02-29", localToday()],
    ["20240630", localToday()],
    ["2024-06-30x", localToday()],
    ["", localToday()],
    [null, localToday()],
  ])("%s gives %s", (requested, today) => {
    expect(demoToday(requested)).toBe(today);
  });
});
