import { describe, expect, it } from "vitest";
import { createAccount, listAccounts, updateAccount } from "./accounts";
import { ensureCategoryPath, listCategories, renameCategory } from "./categories";
import { openDb } from "./openDb";
import { ensurePayee, findPayee } from "./payees";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "./transactions";

const rlo = "\u202e";

describe.each(driverFactories)("names typed with direction controls, on the $name road", ({ open }) => {
  it("keep none: a name never turns the text around it", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: `Check${rlo}ing\u200f`, type: "checking" });
    const other = await createAccount(db, { name: "Savings", type: "savings" });
    await updateAccount(db, other, { name: `\u2067Sav\u2069ings ${rlo}2` });
    await saveTransaction(db, { accountId: account, date: "2024-03-01", payee: `Rent${rlo}99.01`, tags: [`Wo${rlo}rk`], splits: [{ amount: -9901 }] });
    const food = await ensureCategoryPath(db, `Fo${rlo}od:Din\u202aing\u202c`);
    await renameCategory(db, food, `Eat\u061c out${rlo}`);

    expect((await listAccounts(db)).map((a) => a.name).sort()).toEqual(["Checking", "Savings 2"]);
    expect((await db.query<{ name: string }>("SELECT name FROM payees")).map((p) => p.name)).toEqual(["Rent99.01"]);
    expect((await db.query<{ name: string }>("SELECT name FROM tags")).map((t) => t.name)).toEqual(["Work"]);
    expect((await listCategories(db)).map((c) => c.path)).toEqual(["Food", "Food:Eat out"]);
    // The same name typed again, with or without its control, is the one payee.
    expect(await findPayee(db, `Rent${rlo}99.01`)).toBe(await ensurePayee(db, "Rent99.01"));
  });
});
