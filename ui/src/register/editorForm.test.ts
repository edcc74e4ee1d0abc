import { describe, expect, it } from "vitest";
import { createAccount, listAccounts } from "../core/accounts";
import { openDb } from "../core/openDb";
import { registerRows } from "../core/register";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { blankForm, dateKeyTarget, formAfterSave, formFromRow, formTotal, isBlankForm, readSaveDate, sameForm, type EditorForm } from "./editorForm";
import { arrivalLabel } from "./ArrivalField";
import { editedRow, isOpeningBalance, saveEditorForm } from "./saveEditorForm";

describe("date keys", () => {
  it.each([
    ["+", "2024-03-31", false, "2024-04-01"],
    ["=", "2024-12-31", false, "2025-01-01"],
    ["-", "2024-03-01", false, "2024-02-29"],
    ["PageDown", "2024-01-31", false, "2024-02-29"],
    ["PageUp", "2024-03-31", false, "2024-02-29"],
    ["t", "2020-01-01", false, "2024-06-15"],
    ["+", "not a date", false, "2024-06-16"],
    ["-", "2024-03", true, "2024-06-14"],
  ])("%s on %s (selected whole: %s) gives %s", (key, text, whole, moved) => {
    expect(dateKeyTarget(key, text, whole, "2024-06-15")).toBe(moved);
  });

  it.each([
    ["5", "2024-03-01"],
    ["-", "2024"],
    ["-", "2024-03"],
    ["-", "3"],
    ["/", "3/14"],
    ["-", "2024-03-1212"],
  ])("leaves %s after %s to the field", (key, text) => {
    expect(dateKeyTarget(key, text, false, "2024-06-15")).toBeNull();
  });
});

describe("readSaveDate", () => {
  it.each([
    ["3/14", "2024-03-14"],
    ["2023-12-01", "2023-12-01"],
    ["12/1/23", "2023-12-01"],
  ])("reads %s", (text, date) => {
    expect(readSaveDate(text, 2024)).toBe(date);
  });

  it.each(["14/3", "yesterday", "2/30", "2026-12-1212", "3/14 lunch"])("refuses %s", (text) => {
    expect(() => readSaveDate(text, 2024)).toThrow("Enter a valid date");
  });
});

describe("which forms are saved", () => {
  it("takes a form with only its date or cleared mark set for no transaction", () => {
    expect(isBlankForm({ ...blankForm("2024-01-01"), status: "c" })).toBe(true);
    expect(isBlankForm({ ...blankForm(), memo: "  " })).toBe(true);
    for (const changes of [{ payee: "Shop" }, { payment: "0" }, { num: "7" }, { lines: [{ category: "", memo: "", amount: "", arrival: "" }] }]) {
      expect(isBlankForm({ ...blankForm(), ...changes })).toBe(false);
    }
  });

  it("tells an edited form from the one it started as", () => {
    const start = { ...blankForm("2024-01-01"), payee: "Shop", payment: "5.00" };
    expect(sameForm({ ...start }, start)).toBe(true);
    expect(sameForm({ ...start, payment: "5.01" }, start)).toBe(false);
  });
});

describe("the new row after a save", () => {
  const saved: EditorForm = { ...blankForm("4/29"), payee: "Grocer", category: "Food", payment: "12.50" };
  const next = blankForm("2024-04-29");

  it.each<[string, Partial<EditorForm>, Partial<EditorForm>]>([
    ["nothing typed since: the next entry's blank row", {}, {}],
    ["typed on after the saved text: only what was typed", { payment: "12.5030.00", payee: "GrocerX" }, { payment: "30.00", payee: "X" }],
    ["typed over it, or into an empty field: kept whole", { payee: "Baker", memo: "rye" }, { payee: "Baker", memo: "rye" }],
    ["a date moved by its keys and the cleared mark toggled: kept", { date: "4/30", status: "c" }, { date: "4/30", status: "c" }],
  ])("%s", (_, typed, kept) => {
    expect(formAfterSave(saved, { ...saved, ...typed }, next)).toEqual({ ...next, ...kept });
  });
});

describe("formTotal", () => {
  it("counts unreadable text as 0 while typing, split lines instead of the amount fields", () => {
    expect(formTotal({ ...blankForm(), payment: "12.50", deposit: "x" }, "USD")).toBe(-1250);
    const lines = [
      { category: "Food", memo: "", amount: "-1,500", arrival: "" },
      { category: "Fun", memo: "", amount: "oops", arrival: "" },
    ];
    expect(formTotal({ ...blankForm(), payment: "99", lines }, "JPY")).toBe(-1500);
  });
});

describe("the field of a transfer's side in another currency", () => {
  it.each([
    [-5000, "Amount arriving in Chase Checking (USD)"],
    [0, "Amount arriving in Chase Checking (USD)"],
    [5000, "Amount leaving Chase Checking (USD)"],
  ])("for %d here reads %s", (amount, label) => {
    expect(arrivalLabel({ name: "Chase Checking", currency: "USD" }, amount)).toBe(label);
  });
});

describe("saveEditorForm", () => {
  const form = (changes: Partial<EditorForm>): EditorForm => ({ ...blankForm("2024-03-01"), payee: "Shop", ...changes });

  it.each(driverFactories)("writes nothing for an amount, an arrival or a transfer it cannot read ($name)", async ({ open }) => {
    const db = await openDb(await open());
    const accountId = await createAccount(db, { name: "Checking", type: "checking" });
    await createAccount(db, { name: "Yen", type: "savings", currency: "JPY" });
    const ctx = { accountId, currency: "USD", accounts: await listAccounts(db), year: 2024 };
    const failures: [Partial<EditorForm>, string][] = [
      [{ payment: "12.3.4" }, "“12.3.4” is not an amount"],
      [{ lines: [{ category: "Food", memo: "", amount: "ten", arrival: "" }] }, "“ten” is not an amount"],
      [{ payment: "10", category: "[Yen]", arrival: "lots" }, "“lots” is not an amount"],
      [{ payment: "10", category: "[ Savings ]" }, 'No account named " Savings "'],
      [{ lines: [{ category: " ", memo: "x", amount: "", arrival: "" }] }, "Add at least one split line"],
      [{ payment: "7", category: "[Checking]" }, "A transfer needs another account"],
      [{ lines: [{ category: "Food", memo: "", amount: "-3", arrival: "" }, { category: " [checking] ", memo: "", amount: "-4", arrival: "" }] }, "A transfer needs another account"],
    ];
    for (const [changes, message] of failures) {
      await expect(db.tx((t) => saveEditorForm(t, form(changes), ctx))).rejects.toThrow(message);
    }
    expect(await db.query("SELECT id FROM transactions")).toEqual([]);
    expect(await db.query("SELECT id FROM categories")).toEqual([]);
  });

  it.each(driverFactories)("keeps an opening balance naming its own account when it is edited ($name)", async ({ open }) => {
    const db = await openDb(await open());
    const accountId = await createAccount(db, { name: "Checking", type: "checking", openingBalance: 50000, openingDate: "2024-01-01" });
    await createAccount(db, { name: "Savings", type: "savings" });
    const accounts = await listAccounts(db);
    await db.tx((t) => saveEditorForm(t, form({ payment: "100", category: "[Savings]" }), { accountId, currency: "USD", accounts, year: 2024 }));
    const [opening, transfer] = await registerRows(db, accountId);
    expect([isOpeningBalance(opening), isOpeningBalance(transfer)]).toEqual([true, false]);
    const edited = form({ date: "2024-01-01", payee: "Opening Balance", category: "[Checking]", deposit: "600.00", status: "R" });
    const ctx = { accountId, currency: "USD", accounts, year: 2024 };
    await expect(db.tx((t) => saveEditorForm(t, edited, { ...ctx, txnId: transfer.id }))).rejects.toThrow("A transfer needs another account");
    await db.tx((t) => saveEditorForm(t, edited, { ...ctx, txnId: opening.id, openingBalance: isOpeningBalance(opening) }));
    expect(await db.query("SELECT s.transfer_account_id, s.link_split_id, s.amount FROM transactions t JOIN splits s ON s.txn_id = t.id WHERE t.id = ?", [opening.id])).toEqual([
      { transfer_account_id: accountId, link_split_id: null, amount: 60000 },
    ]);
    expect((await listAccounts(db)).map((a) => a.balance)).toEqual([50000, 10000]);
  });

  it.each(driverFactories)("saves splits creating a new category once, and a transfer by its name in any case ($name)", async ({ open }) => {
    const db = await openDb(await open());
    const accountId = await createAccount(db, { name: "Checking", type: "checking" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    const ctx = { accountId, currency: "USD", accounts: await listAccounts(db), year: 2024 };
    const lines = [
      { category: "Auto:Fuel", memo: "a", amount: "-10", arrival: "" },
      { category: "auto:fuel", memo: "", amount: "-5.50", arrival: "" },
    ];
    await db.tx((t) => saveEditorForm(t, form({ lines, memo: "trip #car" }), ctx));
    await db.tx((t) => saveEditorForm(t, form({ date: "3/2", payment: "100", category: " [savings] " }), ctx));
    expect(await db.query("SELECT name FROM categories ORDER BY id")).toEqual([{ name: "Auto" }, { name: "Fuel" }]);
    expect(await db.query("SELECT account_id, date, amount, memo FROM transactions ORDER BY id")).toEqual([
      { account_id: accountId, date: "2024-03-01", amount: -1550, memo: "trip" },
      { account_id: accountId, date: "2024-03-02", amount: -10000, memo: null },
      { account_id: savings, date: "2024-03-02", amount: 10000, memo: null },
    ]);
  });

  it.each(driverFactories)("saves the amount typed for a split line's transfer to another currency, opposite in sign to the line ($name)", async ({ open }) => {
    const db = await openDb(await open());
    const accountId = await createAccount(db, { name: "Checking", type: "checking" });
    const euro = await createAccount(db, { name: "Euro", type: "checking", currency: "EUR" });
    const ctx = { accountId, currency: "USD", accounts: await listAccounts(db), year: 2024 };
    const line = (category: string, amount: string, arrival = "") => ({ category, memo: "", amount, arrival });
    await db.tx((t) => saveEditorForm(t, form({ lines: [line("Salary", "3000", "9"), line("[Euro]", "-200", "-180")] }), ctx));
    await db.tx((t) => saveEditorForm(t, form({ date: "3/2", lines: [line("Fees", "-5"), line("[euro]", "50", "45")] }), ctx));
    expect(await db.query("SELECT account_id, date, amount FROM transactions ORDER BY id")).toEqual([
      { account_id: accountId, date: "2024-03-01", amount: 280000 },
      { account_id: euro, date: "2024-03-01", amount: 18000 },
      { account_id: accountId, date: "2024-03-02", amount: 4500 },
      { account_id: euro, date: "2024-03-02", amount: -4500 },
    ]);
    const noRate = form({ lines: [line("Salary", "100"), line("[Euro]", "-20")] });
    await expect(db.tx((t) => saveEditorForm(t, noRate, ctx))).rejects.toThrow("No exchange rate for EUR: enter the amount received in Euro (EUR), or add a rate in Settings.");
  });

  it.each(driverFactories)("writes back a memo and tags left as shown exactly as stored, and reads tags from a memo typed ($name)", async ({ open }) => {
    const db = await openDb(await open());
    const accountId = await createAccount(db, { name: "Checking", type: "checking" });
    const ctx = { accountId, currency: "USD", accounts: await listAccounts(db), year: 2024 };
    const cases: [string | null, string[], Partial<EditorForm>, string | null, string[]][] = [
      // A bank's memo holding "#", and a tag holding ",": the field shows them as tag syntax.
      ["Order #ABC paid", [], { payment: "41" }, "Order #ABC paid", []],
      ["x", ["work,home"], { payee: "Other" }, "x", ["work,home"]],
      // Typed into: the stored memo's words stay memo text wherever a tag is typed; only what was typed becomes tags.
      ["Order #ABC paid", [], { memo: "Order #ABC paid today" }, "Order #ABC paid today", []],
      ["Order #ABC paid", [], { memo: "Order #ABC paid #shop" }, "Order #ABC paid", ["shop"]],
      ["Order #ABC paid", ["old"], { memo: "Order #ABC paid #old #shop" }, "Order #ABC paid", ["old", "shop"]],
      ["Order #ABC paid", [], { memo: "Order #ABC #x paid" }, "Order #ABC paid", ["x"]],
      ["Card 1234", [], { memo: "Card #y 1234" }, "Card 1234", ["y"]],
      ["x", ["work,home"], { memo: "y #work #home" }, "y", ["home", "work"]],
      ["x", ["work"], { memo: "" }, null, []],
    ];
    for (const [memo, tags, typed, savedMemo, savedTags] of cases) {
      const id = await saveTransaction(db, { accountId, date: "2024-03-01", payee: "Shop", memo, tags, splits: [{ amount: -4000 }] });
      const row = (await registerRows(db, accountId)).find((r) => r.id === id)!;
      const shown = formFromRow(row, () => "", "USD");
      await db.tx((t) => saveEditorForm(t, { ...shown, ...typed }, { ...ctx, ...editedRow(row, shown) }));
      const saved = await db.get<{ memo: string | null; tags: string | null }>(
        "SELECT memo, (SELECT GROUP_CONCAT(g.name, '|') FROM (SELECT g.name FROM txn_tags x JOIN tags g ON g.id = x.tag_id WHERE x.txn_id = t.id ORDER BY g.name) g) AS tags FROM transactions t WHERE id = ?",
        [id],
      );
      expect({ memo: saved?.memo, tags: saved?.tags?.split("|") ?? [] }).toEqual({ memo: savedMemo, tags: savedTags });
    }
  });
});
