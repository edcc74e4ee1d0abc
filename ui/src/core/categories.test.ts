import { describe, expect, it } from "vitest";
import { createAccount } from "./accounts";
import { categorySplitCounts, deleteCategory, ensureCategoryPath, listCategories, renameCategory } from "./categories";
import type { Db } from "./db";
import { openDb } from "./openDb";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "./transactions";

const tree = async (db: Db) => (await listCategories(db)).map((c) => `${c.path}${c.is_income ? " (income)" : ""}`);

describe.each(driverFactories)("the category tree on the $name road", ({ open }) => {
  it("finds or creates each level of a path, ignoring blanks, empty levels and letter case", async () => {
    const db = await openDb(await open());
    const id = await ensureCategoryPath(db, "Food:Groceries");
    expect(await ensureCategoryPath(db, "  food :: groceries  ")).toBe(id);
    expect(await tree(db)).toEqual(["Food", "Food:Groceries"]);
    await expect(ensureCategoryPath(db, " : : ")).rejects.toThrow("Empty category");
  });

  it("takes the income flag from the nearest existing ancestor, else from the caller or the first level", async () => {
    const db = await openDb(await open());
    await ensureCategoryPath(db, "Income:Salary");
    await ensureCategoryPath(db, "Income:Bonus", false);
    await ensureCategoryPath(db, "Gifts", true);
    await ensureCategoryPath(db, "Incomes:Other");
    await ensureCategoryPath(db, "wages");
    expect(await tree(db)).toEqual([
      "Gifts (income)",
      "Income (income)",
      "Income:Bonus (income)",
      "Income:Salary (income)",
      "Incomes",
      "Incomes:Other",
      "wages (income)",
    ]);
  });

  it.each([
    ["Interest Income", true],
    ["dividend income:Fund", true],
    ["Paycheck", true],
    ["BONUS", true],
    ["Salary", true],
    ["Interest", false],
    ["Bonuses", false],
    ["Dividends", false],
  ])("guesses the kind of a new first level %s from its name (income: %s)", async (path, income) => {
    const db = await openDb(await open());
    await ensureCategoryPath(db, path);
    expect((await listCategories(db)).map((c) => [c.path, c.is_income])).toEqual(
      path.split(":").map((_, i, levels) => [levels.slice(0, i + 1).join(":"), income ? 1 : 0]),
    );
  });

  it("keeps the stored kind of an existing category whose name reads as income", async () => {
    const db = await openDb(await open());
    await db.run("INSERT INTO categories (name, is_income) VALUES ('Bonus', 0)");
    await ensureCategoryPath(db, "bonus:Holiday");
    expect(await tree(db)).toEqual(["Bonus", "Bonus:Holiday"]);
  });

  it("renames a category and refuses names that no path could reach", async () => {
    const db = await openDb(await open());
    const groceries = await ensureCategoryPath(db, "Food:Groceries");
    await renameCategory(db, groceries, "  Supermarket ");
    expect(await tree(db)).toEqual(["Food", "Food:Supermarket"]);
    for (const bad of ["", "   ", "Food:Snacks"]) await expect(renameCategory(db, groceries, bad)).rejects.toThrow(/category name cannot/);
    expect(await tree(db)).toEqual(["Food", "Food:Supermarket"]);
    expect(await ensureCategoryPath(db, "Food:Supermarket")).toBe(groceries);
    await ensureCategoryPath(db, "Food:Snacks");
    await expect(renameCategory(db, groceries, "snacks")).rejects.toThrow(/^A category named snacks already exists$/);
  });

  it("deletes a subtree and uncategorises everything filed under it", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Checking", type: "checking" });
    const food = await ensureCategoryPath(db, "Food");
    const groceries = await ensureCategoryPath(db, "Food:Groceries");
    const car = await ensureCategoryPath(db, "Car");
    await saveTransaction(db, {
      accountId: account,
      date: "2024-01-01",
      splits: [
        { categoryId: groceries, amount: -100 },
        { categoryId: car, amount: -200 },
      ],
    });
    await db.run("INSERT INTO transactions (account_id, date, amount, inl, category_id) VALUES (?, '2024-01-02', -5, 1, ?)", [account, food]);
    await db.run("INSERT INTO budgets (category_id, amount) VALUES (?, 1000)", [groceries]);
    await db.run(
      "INSERT INTO recurring (account_id, payee, category_id, amount, freq, next_date) VALUES (?, 'Shop', ?, -100, 'monthly', '2024-02-01')",
      [account, groceries],
    );
    expect(await categorySplitCounts(db)).toEqual(new Map([[groceries, 1], [car, 1], [food, 1]]));
    await deleteCategory(db, food);
    expect(await tree(db)).toEqual(["Car"]);
    expect(await db.query("SELECT category_id FROM all_splits ORDER BY id")).toEqual([
      { category_id: null },
      { category_id: null },
      { category_id: car },
    ]);
    expect(await db.query("SELECT * FROM budgets")).toEqual([]);
    expect(await db.query("SELECT category_id FROM recurring")).toEqual([{ category_id: null }]);
  });
});
