import { describe, expect, it } from "vitest";
import { createAccount, listAccounts } from "../core/accounts";
import { openDb } from "../core/openDb";
import { saveTransaction } from "../core/transactions";
import { driverFactories } from "../platform/testSupport";
import { bookedElsewhere, readBookedBankIds } from "./bookedElsewhere";
import { newParsedAccount, newParsedImport } from "./parsedImport";

describe.each(driverFactories)("the bank ids a file's account has booked in other accounts ($name)", ({ open }) => {
  // Few books: one pass over the entries with bank ids; many: a look-up per account and bank id.
  it.each([
    ["few", 0],
    ["many", 40],
  ])("are found alike in %s books: by bank id where the bank account went, by id, date and amount elsewhere", async (_, filler) => {
    const db = await openDb(await open());
    const went = await createAccount(db, { name: "Went", type: "checking", externalId: "bank:1" });
    const other = await createAccount(db, { name: "Other", type: "checking" });
    const target = await createAccount(db, { name: "Target", type: "checking" });
    for (let n = 0; n < filler; n++) await saveTransaction(db, { accountId: target, date: "2024-01-01", splits: [{ amount: -1 }] });
    const book = (accountId: number, fitid: string, date: string, amount: number) => saveTransaction(db, { accountId, date, fitid, splits: [{ amount }] });
    await book(went, "A", "2024-02-01", -100);
    await book(other, "B", "2024-03-01", -200);
    await book(other, "C", "2024-03-02", -300);
    await book(target, "D", "2024-03-03", -400);
    const source = {
      ...newParsedAccount({ externalId: "bank:1" }),
      txns: [
        { date: "2024-03-09", amount: -999, fitid: "A" },
        { date: "2024-03-01", amount: -200, fitid: "B" },
        { date: "2024-03-02", amount: -301, fitid: "C" },
        { date: "2024-03-03", amount: -400, fitid: "D" },
      ],
    };
    const accounts = await listAccounts(db);
    const booked = await readBookedBankIds(db, { ...newParsedImport("ofx"), accounts: [source] }, accounts.length);
    const found = bookedElsewhere(booked, new Map(accounts.map((a) => [a.id, a])), source, target);
    expect(Object.fromEntries(found)).toEqual({ A: "Went", B: "Other" });
  });
});
