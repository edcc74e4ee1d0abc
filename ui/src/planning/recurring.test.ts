import { describe, expect, it } from "vitest";
import { deleteCategory, ensureCategoryPath } from "../core/categories";
import { addDays, addMonths } from "../core/dates";
import type { Db } from "../core/db";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction, type SplitInput } from "../core/transactions";
import { undoLast } from "../core/undo";
import { installUndo } from "../core/undoLog";
import type { LoanTerms } from "./amortize";
import { billFromLoan } from "./billFromLoan";
import { detectRecurring } from "./detectRecurring";
import { dueBillCount, dueBills } from "./dueBills";
import { enterRecurring, skipRecurring } from "./enterRecurring";
import { saveLoanTerms } from "./loanTerms";
import { deleteRecurring, listRecurring, saveRecurring, type RecurringInput } from "./recurring";
import { addAccount, balanceOf, openBooks } from "./testBooks";

const bill = (accountId: number, next_date: string, more: Partial<RecurringInput> = {}): RecurringInput => ({
  account_id: accountId,
  payee: "Power Co",
  category_id: null,
  transfer_account_id: null,
  amount: -8000,
  memo: null,
  freq: "monthly",
  next_date,
  ...more,
});

const schedule = async (db: Db, id: number) => db.get("SELECT next_date, day, every, amount, splits FROM recurring WHERE id = ?", [id]);

const entered = (db: Db, accountId: number) =>
  db.query(
    "SELECT t.date, t.amount, p.name AS payee, s.category_id, s.transfer_account_id, s.amount AS split FROM transactions t " +
      "LEFT JOIN payees p ON p.id = t.payee_id JOIN all_splits s ON s.txn_id = t.id WHERE t.account_id = ? AND p.name <> 'Opening Balance' ORDER BY t.date, t.id, s.id",
    [accountId],
  );

describe.each(driverFactories)("schedules on the $name road", ({ open }) => {
  it("keeps a schedule on its pinned day through short months, entering and updating", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 100_000);
    const end = await saveRecurring(db, bill(checking, "2026-01-31"));
    expect(await schedule(db, end)).toMatchObject({ day: 31, every: 1 });
    await enterRecurring(db, end);
    expect(await schedule(db, end)).toMatchObject({ next_date: "2026-02-28", day: 31 });
    await enterRecurring(db, end);
    expect(await schedule(db, end)).toMatchObject({ next_date: "2026-03-31", day: 31 });
    expect((await entered(db, checking)).map((r) => r.date)).toEqual(["2026-01-31", "2026-02-28"]);

    await saveRecurring(db, { ...bill(checking, "2026-04-30"), id: end });
    expect(await schedule(db, end)).toMatchObject({ next_date: "2026-04-30", day: 31 });
    await saveRecurring(db, { ...bill(checking, "2026-04-29"), id: end });
    expect(await schedule(db, end)).toMatchObject({ next_date: "2026-04-29", day: 29 });

    const february = await saveRecurring(db, bill(checking, "2026-02-28", { freq: "quarterly", every: 2 }));
    await skipRecurring(db, february);
    expect(await schedule(db, february)).toMatchObject({ next_date: "2026-08-28", day: 28, every: 2 });
    expect(await entered(db, checking)).toHaveLength(2);
  });

  it.each([0, 13, 2.5])("refuses to repeat every %s periods", async (every) => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking");
    await expect(saveRecurring(db, bill(checking, "2026-03-01", { every }))).rejects.toThrow("Repeat every 1 to 12 periods");
    expect(await listRecurring(db)).toEqual([]);
  });

  it("refuses a schedule, or a split of one, that transfers into its own account, also on an update", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking");
    const savings = await addAccount(db, "Savings", "savings");
    const id = await saveRecurring(db, bill(checking, "2026-03-01", { transfer_account_id: savings }));
    const refused: RecurringInput[] = [
      bill(checking, "2026-03-01", { transfer_account_id: checking }),
      bill(checking, "2026-03-01", { splits: [{ amount: -5000, transferAccountId: savings }, { amount: -3000, transferAccountId: checking }] }),
      { ...bill(savings, "2026-03-01", { transfer_account_id: savings }), id },
    ];
    for (const rec of refused) await expect(saveRecurring(db, rec)).rejects.toThrow("A schedule cannot transfer into its own account");
    expect((await listRecurring(db)).map((r) => [r.account_id, r.transfer_account_id])).toEqual([[checking, savings]]);
  });

  it("counts a schedule as due from its reminder days on, and overdue until it is entered", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking");
    const today = "2026-03-10";
    for (const [payee, days] of [["In 8 days", 8], ["In 7 days", 7], ["Yesterday", -1], ["Long ago", -40]] as const) {
      await saveRecurring(db, bill(checking, addDays(today, days), { payee }));
    }
    await saveRecurring(db, bill(checking, addDays(today, 20), { payee: "Early reminder", remind_days: 30 }));
    const due = await dueBills(db, today);
    expect(due.map((b) => [b.payee, b.daysUntil])).toEqual([["Long ago", -40], ["Yesterday", -1], ["In 7 days", 7], ["Early reminder", 20]]);
    expect(await dueBillCount(db, today)).toBe(4);
  });

  it("enters an overdue occurrence on its own date, with the other side of a transfer, one step at a time", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 500_000);
    const savings = await addAccount(db, "Savings", "savings");
    const utilities = await ensureCategoryPath(db, "Utilities");
    const power = await saveRecurring(db, bill(checking, "2026-01-15", { category_id: utilities }));
    const saving = await saveRecurring(db, bill(checking, "2026-01-20", { payee: "Savings plan", transfer_account_id: savings, amount: -20_000 }));
    await enterRecurring(db, power);
    await enterRecurring(db, power);
    await enterRecurring(db, saving);
    expect(await entered(db, checking)).toEqual([
      { date: "2026-01-15", amount: -8000, payee: "Power Co", category_id: utilities, transfer_account_id: null, split: -8000 },
      { date: "2026-01-20", amount: -20_000, payee: "Savings plan", category_id: null, transfer_account_id: savings, split: -20_000 },
      { date: "2026-02-15", amount: -8000, payee: "Power Co", category_id: utilities, transfer_account_id: null, split: -8000 },
    ]);
    expect(await balanceOf(db, savings)).toBe(20_000);
    expect(await schedule(db, power)).toMatchObject({ next_date: "2026-03-15", amount: -8000 });
  });

  it("enters a split schedule to an account without loan terms as stored", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking");
    const card = await addAccount(db, "Card", "credit");
    const fees = await ensureCategoryPath(db, "Fees");
    const splits = [
      { transferAccountId: card, amount: -30_000, memo: "Principal" },
      { categoryId: fees, amount: -1_500, memo: "Interest" },
    ];
    const id = await saveRecurring(db, bill(checking, "2026-02-01", { payee: "Card payment", splits }));
    expect(await schedule(db, id)).toMatchObject({ amount: -31_500, splits: JSON.stringify(splits) });
    await enterRecurring(db, id);
    expect((await entered(db, checking)).map((r) => r.split)).toEqual([-30_000, -1_500]);
    expect(await schedule(db, id)).toMatchObject({ next_date: "2026-03-01", splits: JSON.stringify(splits) });
  });

  it("leaves deleted categories out of split schedules instead of failing or misfiling", async () => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking");
    const books = await ensureCategoryPath(db, "Books");
    const gym = await ensureCategoryPath(db, "Gym");
    const splits = [
      { categoryId: gym, amount: -3000 },
      { categoryId: books, amount: -2000 },
    ];
    const id = await saveRecurring(db, bill(checking, "2026-02-01", { payee: "Club", splits }));
    await deleteCategory(db, gym);
    expect(await ensureCategoryPath(db, "Groceries")).toBe(gym);
    await enterRecurring(db, id);
    // A file from before deletions cleared the splits still names ids that are gone.
    await db.run("UPDATE recurring SET splits = ? WHERE id = ?", [JSON.stringify([{ ...splits[0], categoryId: 99 }, splits[1]]), id]);
    await enterRecurring(db, id);
    expect((await entered(db, checking)).map((r) => [r.category_id, r.split])).toEqual([
      [null, -3000],
      [books, -2000],
      [null, -3000],
      [books, -2000],
    ]);
  });

  it("enters nothing for a schedule that no longer exists, and joins the caller's undo step", async () => {
    const db = await openBooks(open);
    await installUndo(db);
    const checking = await addAccount(db, "Checking", "checking");
    const id = await saveRecurring(db, bill(checking, "2026-02-01"));
    await db.tx((t) => enterRecurring(t, id), "Enter bill");
    expect(await undoLast(db)).toBe("Enter bill");
    expect(await entered(db, checking)).toEqual([]);
    expect(await schedule(db, id)).toMatchObject({ next_date: "2026-02-01" });
    await deleteRecurring(db, id);
    await deleteRecurring(db, id);
    await expect(enterRecurring(db, id)).rejects.toThrow("This schedule no longer exists");
    await expect(db.tx((t) => skipRecurring(t, id))).rejects.toThrow("This schedule no longer exists");
    expect(await entered(db, checking)).toEqual([]);
  });

  it("enters or skips an occurrence once when pressed twice: the second press finds it done", async () => {
    const db = await openBooks(open);
    await installUndo(db);
    const checking = await addAccount(db, "Checking", "checking");
    const id = await saveRecurring(db, bill(checking, "2026-02-01"));
    type Step = (t: typeof db, id: number, due: string) => Promise<unknown>;
    const press = (step: Step, due: string) => db.tx(async (t) => void (await step(t, id, due)), "Bill");
    const cases: [Step, string, string][] = [
      [enterRecurring, "2026-02-01", "2026-03-01"],
      [skipRecurring, "2026-03-01", "2026-04-01"],
    ];
    for (const [step, due, next] of cases) {
      const [first, second] = await Promise.allSettled([press(step, due), press(step, due)]);
      expect([first.status, second.status === "rejected" && (second.reason as Error).message]).toEqual([
        "fulfilled",
        `The occurrence due ${due} is already entered or skipped`,
      ]);
      expect(await schedule(db, id)).toMatchObject({ next_date: next });
    }
    expect((await entered(db, checking)).length).toBe(1);
  });
});

describe.each(driverFactories)("detecting schedules from history on the $name road", ({ open }) => {
  it("suggests the steady series that have not stopped, one per account and payee", async () => {
    const db = await openBooks(open);
    const today = "2026-06-15";
    const checking = await addAccount(db, "Checking", "checking", 1_000_000, "2025-01-01");
    const savings = await addAccount(db, "Savings", "savings");
    const housing = await ensureCategoryPath(db, "Housing");
    const pay = (date: string, payee: string, amount: number, more: { categoryId?: number; transferAccountId?: number; invId?: number }) =>
      saveTransaction(db, {
        accountId: checking,
        date,
        payee,
        invId: more.invId,
        splits: [{ amount, categoryId: more.categoryId, transferAccountId: more.transferAccountId }],
      });
    const series = async (payee: string, first: string, step: (d: string) => string, amounts: (i: number) => number, more = {}) => {
      for (let d = first, i = 0; d <= today; d = step(d), i++) await pay(d, payee, amounts(i), more);
    };
    const monthly = (d: string) => addMonths(d, 1);
    const dated = async (payee: string, dates: string[], amounts: number[] | number, more = {}) => {
      for (const [i, d] of dates.entries()) await pay(d, payee, Array.isArray(amounts) ? amounts[i] : amounts, more);
    };
    await series("Rent", "2025-06-01", monthly, () => -150_000, { categoryId: housing });
    await series("Paycheck", "2026-01-02", (d) => addDays(d, 14), () => 250_000);
    await series("Savings plan", "2026-01-05", monthly, () => -20_000, { transferAccountId: savings });
    await dated("Magazine", ["2026-02-16", "2026-03-16", "2026-04-16"], -1_200);
    await series("Coffee", "2026-03-02", (d) => addDays(d, 7), (i) => (i % 2 ? -500 : -450));
    await dated("Gym", ["2026-04-10", "2026-05-10", "2026-06-10"], [-5_000, -5_200, -5_500]);
    await dated("Club", ["2026-04-12", "2026-05-12", "2026-06-12"], [-5_000, -5_200, -7_000]);
    await dated("Irregular", ["2026-03-01", "2026-03-21", "2026-04-15", "2026-05-25"], -900);
    await dated("Stopped", ["2026-01-27", "2026-02-27", "2026-03-27"], -900);
    await dated("Pair", ["2026-05-01", "2026-06-01"], -900);
    await dated("Netflix", ["2026-04-03", "2026-05-03", "2026-06-03"], -1_599);
    await dated("Opening Balance", ["2026-04-04", "2026-05-04", "2026-06-04"], -100);
    await dated("Broker", ["2026-04-06", "2026-05-06", "2026-06-06"], -10_000, { invId: 7 });
    await saveRecurring(db, bill(savings, "2026-07-03", { payee: "NETFLIX" }));

    const found = await detectRecurring(db, today);
    const base = { account_id: checking, category_id: null, transfer_account_id: null, memo: null };
    expect(found).toEqual([
      { ...base, payee: "Rent", category_id: housing, amount: -150_000, freq: "monthly", next_date: "2026-07-01" },
      { ...base, payee: "Paycheck", amount: 250_000, freq: "biweekly", next_date: "2026-06-19" },
      { ...base, payee: "Savings plan", transfer_account_id: savings, amount: -20_000, freq: "monthly", next_date: "2026-07-05" },
      { ...base, payee: "Magazine", amount: -1_200, freq: "monthly", next_date: "2026-06-16" },
      { ...base, payee: "Coffee", amount: -500, freq: "weekly", next_date: "2026-06-22" },
      { ...base, payee: "Gym", amount: -5_500, freq: "monthly", next_date: "2026-07-10" },
    ]);
  });
});

describe.each(driverFactories)("suggesting no schedule that is already kept on the $name road", ({ open }) => {
  // A loan of 1,000.00 at 12 % in three monthly payments from 2026-01-31, paid from Checking; detection
  // runs on 2026-04-01 after each case has written its payments.
  const short: LoanTerms = { principal: 100_000, rate: 12, periods: 3, perYear: 12, firstPayment: "2026-01-31" };
  type Books = { db: Db; checking: number; loan: number; interest: number };
  const dates = ["2026-01-31", "2026-02-28", "2026-03-31"];
  const payEach = async (b: Books, payee: string, split: (b: Books) => SplitInput, accountId = b.checking) => {
    for (const date of dates) await saveTransaction(b.db, { accountId, date, payee, splits: [split(b)] });
  };
  const toLoan = (b: Books): SplitInput => ({ transferAccountId: b.loan, amount: -10_000 });
  const gym = (): SplitInput => ({ amount: -5_000 });
  const cases: [string, (b: Books) => Promise<unknown>, string[]][] = [
    ["payments into a loan still owed, with no bill, are suggested", (b) => payEach(b, "Car Loan", toLoan), ["Car Loan"]],
    [
      "a loan paid off through its bill, which its last payment removed",
      async (b) => {
        const id = await saveRecurring(b.db, await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2026-01-01" }));
        for (const _ of dates) await enterRecurring(b.db, id);
      },
      [],
    ],
    [
      "a loan paid off in its own register",
      (b) => payEach(b, "Car Loan", (x) => ({ transferAccountId: x.checking, amount: 33_334 }), b.loan),
      [],
    ],
    [
      "a loan that its bill pays, paid by hand under another payee",
      async (b) => {
        await saveRecurring(b.db, await billFromLoan(b.db, b.loan, b.checking, b.interest, { asOf: "2026-01-01" }));
        await payEach(b, "Dealer Finance", toLoan);
      },
      [],
    ],
    [
      "a payee scheduled with a blank typed after it",
      async (b) => {
        await payEach(b, "Gym", gym);
        await saveRecurring(b.db, bill(b.checking, "2026-04-30", { payee: "gym " }));
      },
      [],
    ],
    [
      "a payee of a schedule stored untrimmed",
      async (b) => {
        await payEach(b, "Gym", gym);
        await b.db.run("INSERT INTO recurring (account_id, payee, amount, freq, next_date) VALUES (?, ' GYM ', -5000, 'monthly', '2026-04-30')", [b.checking]);
      },
      [],
    ],
    ...(
      [
        ["in capitals", "Müller GmbH", "MÜLLER GMBH"],
        ["in Greek capitals", "Σοφία", "ΣΟΦΊΑ"],
        ["decomposed", "Müller GmbH", "Mu\u0308ller GmbH"],
        ["in Turkish capitals", "Kırtasiye", "KIRTASİYE"],
        ["with a plain space for a no-break space", "Müller\u00a0GmbH", "Müller GmbH"],
      ] as const
    ).map(([spelt, paid, billed]): (typeof cases)[number] => [
      `a payee that a bill pays, spelt there ${spelt}`,
      async (b) => {
        await payEach(b, paid, gym);
        await saveRecurring(b.db, bill(b.checking, "2026-04-30", { payee: billed }));
      },
      [],
    ]),
  ];

  it.each(cases)("%s", async (_, write, suggested) => {
    const db = await openBooks(open);
    const checking = await addAccount(db, "Checking", "checking", 1_000_000, "2025-12-01");
    const loan = await addAccount(db, "Car Loan", "loan", -100_000, "2025-12-01");
    await saveLoanTerms(db, loan, short);
    await write({ db, checking, loan, interest: await ensureCategoryPath(db, "Interest") });
    expect((await detectRecurring(db, "2026-04-01")).map((s) => s.payee)).toEqual(suggested);
  });
});
