import { describe, expect, it } from "vitest";
import { type AccountRow, type AccountType, listAccounts } from "../../../core/accounts";
import { driverFactories } from "../../../platform/testSupport";
import { listRecurring } from "../../recurring";
import { addAccount, openBooks } from "../../testBooks";
import { saveScheduleForm, scheduleFormStart, type ScheduleForm } from "./scheduleForm";

async function books() {
  const db = await openBooks(driverFactories[0].open);
  await addAccount(db, "Brokerage", "investment");
  await addAccount(db, "Checking", "checking");
  await addAccount(db, "Savings", "savings");
  await addAccount(db, "Tokyo", "checking", 0, "2026-01-01", "JPY");
  const accounts = await listAccounts(db);
  const form = (more: Partial<ScheduleForm>): ScheduleForm => ({
    ...scheduleFormStart(accounts, {}, "2026-03-10"),
    payee: "Power Co",
    amount: "-80",
    ...more,
  });
  const save = (more: Partial<ScheduleForm>) => db.tx((t) => saveScheduleForm(t, form(more), accounts));
  const saved = async () => (await listRecurring(db))[0];
  return { db, accounts, save, saved };
}

describe("the schedule dialog's form", () => {
  it("starts monthly, due today, unless told otherwise", async () => {
    const { accounts } = await books();
    expect(scheduleFormStart(accounts, { freq: "weekly" }, "2026-03-10")).toMatchObject({
      freq: "weekly",
      every: "1",
      next: "2026-03-10",
      remind: "7",
    });
  });

  // Accounts in the context's order: open ones by name, then closed ones.
  const account = (id: number, name: string, type: AccountType, closed = 0): AccountRow => ({
    id,
    name,
    type,
    closed,
    currency: "USD",
    external_id: null,
    cost_basis: "fifo",
    balance: 0,
  });
  it.each([
    ["a checking account after a loan and a brokerage", [account(1, "Auto Loan", "loan"), account(2, "Brokerage", "investment"), account(3, "Checking", "checking")], "3"],
    ["a card after a house and a mortgage", [account(1, "Home", "asset"), account(2, "Mortgage", "loan"), account(3, "Visa", "credit")], "3"],
    ["cash, not a closed savings account", [account(1, "Mortgage", "loan"), account(2, "Wallet", "cash"), account(3, "Old Savings", "savings", 1)], "2"],
    ["a loan when the books keep nothing the forecast projects", [account(1, "Brokerage", "investment"), account(2, "Car Loan", "loan")], "2"],
    ["nothing in books of investments only", [account(1, "Brokerage", "investment")], ""],
  ])("starts on %s", (_, accounts, chosen) => {
    expect(scheduleFormStart(accounts, {}, "2026-03-10").account).toBe(chosen);
  });

  it.each([
    ["0", "", 1, 7],
    ["abc", "0", 1, 7],
    ["2.5", "3", 3, 3],
    ["12", "-2", 12, -2],
  ])("reads every %j as %d and remind %j as %d", async (every, remind, savedEvery, savedRemind) => {
    const { save, saved } = await books();
    await save({ every, remind });
    expect(await saved()).toMatchObject({ every: savedEvery, remind_days: savedRemind });
  });

  it.each([
    [{ every: "13" }, "Repeat every 1 to 12 periods"],
    [{ every: "-1" }, "Repeat every 1 to 12 periods"],
    [{ payee: "" }, "Enter a payee"],
    [{ amount: "lots" }, "Amount: “lots” is not an amount"],
    [{ amount: "1e20" }, "Amount: “1e20” is not an amount"],
    [{ amount: " " }, "Enter an amount"],
    [{ next: "2026-02-30" }, "Next due: “2026-02-30” is not a date"],
    [{ account: "" }, "Choose an account"],
    [{ category: "[Nowhere]" }, 'No account named "Nowhere"'],
    [{ category: "[checking]" }, "A schedule cannot transfer into its own account"],
    [{ category: "New:Level", every: "0.4" }, "Repeat every 1 to 12 periods"],
  ])("refuses %j with %j and writes nothing", async (more, message) => {
    const { db, save } = await books();
    await expect(save(more)).rejects.toThrow(message);
    expect(await listRecurring(db)).toEqual([]);
    expect(await db.query("SELECT name FROM categories WHERE name IN ('New', 'Level')")).toEqual([]);
  });

  it("makes a transfer of a bracketed account name in any case, and a category of a path", async () => {
    const { accounts, save, saved, db } = await books();
    await save({ category: " [savings] " });
    expect(await saved()).toMatchObject({ transfer_account_id: accounts.find((a) => a.name === "Savings")?.id, category_id: null });
    await db.run("DELETE FROM recurring");
    await save({ category: "Bills:Power" });
    expect((await saved()).category_id).toBe((await db.get<{ id: number }>("SELECT id FROM categories WHERE name = 'Power'"))?.id);
  });

  it("reads the amount in the account's currency, the date month first, and keeps a blank payee, trimmed", async () => {
    const { accounts, save, saved } = await books();
    await save({ account: String(accounts.find((a) => a.name === "Tokyo")?.id), amount: "(1,500)", next: "3/5/2026", payee: "  " });
    expect(await saved()).toMatchObject({ amount: -1500, next_date: "2026-03-05", payee: "", day: 5 });
  });

  it("stores the payee trimmed, as every payee is", async () => {
    const { save, saved } = await books();
    await save({ payee: " Gym  " });
    expect((await saved()).payee).toBe("Gym");
  });
});
