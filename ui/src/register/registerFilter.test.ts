import { describe, expect, it } from "vitest";
import { createAccount, listAccounts } from "../core/accounts";
import { ensureCategoryPath, listCategories } from "../core/categories";
import { nameKey } from "../core/nameKey";
import { openDb } from "../core/openDb";
import { registerRows } from "../core/register";
import { searchRegister } from "../core/registerSearch";
import { saveTransaction } from "../core/transactions";
import { driverFactories } from "../platform/testSupport";
import type { SplitText } from "./categoryText";
import { filterOptions, rowShows } from "./registerFilter";

// Entries whose payee, memo, tag or category hold words of several scripts with capitals beyond A
// to Z, one decomposed, Turkish ones, and names pasted with a no-break or a zero-width space; each
// is known by its memo.
const entries: { memo: string; payee?: string; tag?: string; category?: string }[] = [
  { memo: "März", payee: "Überweisung Miete" },
  { memo: "École primaire", payee: "Rent" },
  { memo: "Оплата услуг" },
  { memo: "Strom", payee: "ΔΕΗ λογαριασμός" },
  { memo: "Wien", payee: "ÖBB Ticket" },
  { memo: "Привет мир" },
  { memo: "Émile Zola" },
  { memo: "Πληρωμή ενοικίου" },
  { memo: "Döner", payee: "İstanbul Kebap" },
  { memo: "Girokonto Su\u0308d" },
  { memo: "Praxis", tag: "Ärzte" },
  { memo: "Kontoführung", category: "Gebühren" },
  { memo: "Hefte", payee: "Kırtasiye" },
  { memo: "Glühbirnen", payee: "IŞIK MARKET" },
  { memo: "Strom Köln", payee: "Stadtwerke\u00a0Köln" },
  { memo: "Brot", payee: "Bä\u200bckerei Schmidt" },
];

// A word typed as the register shows it, or in other capitals, and the memos of what it finds.
const searches: [string, string[]][] = [
  ["Überweisung", ["März"]],
  ["ÜBERWEISUNG MIETE", ["März"]],
  ["miete", ["März"]],
  ["Rent", ["École primaire"]],
  ["École", ["École primaire"]],
  ["Оплата", ["Оплата услуг"]],
  ["ΔΕΗ", ["Strom"]],
  ["ΛΟΓΑΡΙΑΣΜΌΣ", ["Strom"]],
  ["ÖBB", ["Wien"]],
  ["Привет мир", ["Привет мир"]],
  ["Émile Zola", ["Émile Zola"]],
  ["Πληρωμή ενοικίου", ["Πληρωμή ενοικίου"]],
  ["istanbul", ["Döner"]],
  ["SÜD", ["Girokonto Su\u0308d"]],
  ["ärzte", ["Praxis"]],
  ["GEBÜHREN", ["Kontoführung"]],
  ["KIRTASİYE", ["Hefte"]],
  ["Işık Market", ["Glühbirnen"]],
  ["stadtwerke köln", ["Strom Köln"]],
  ["BÄCKEREI", ["Brot"]],
];

describe.each(driverFactories)("the register's filter on the $name road", ({ open }) => {
  it("finds a word of any script typed as shown, and shows while typing what the search answers", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Girokonto", type: "checking", currency: "EUR" });
    for (const [i, { memo, payee, tag, category }] of entries.entries()) {
      const categoryId = category ? await ensureCategoryPath(db, category) : undefined;
      await saveTransaction(db, { accountId: account, date: `2024-03-${10 + i}`, payee, memo, tags: tag ? [tag] : [], splits: [{ categoryId, amount: -100 - i }] });
    }
    const catPath = new Map((await listCategories(db)).map((c) => [c.id, c.path]));
    const acctName = new Map((await listAccounts(db)).map((a) => [a.id, a.name]));
    const textOf: SplitText = (s) => (s.transfer_account_id !== null ? `[${acctName.get(s.transfer_account_id)}]` : (catPath.get(s.category_id ?? 0) ?? ""));
    const loaded = await registerRows(db, account, { limit: 2500 });
    for (const [typed, memos] of searches) {
      const wanted = nameKey(typed.trim());
      const answer = await searchRegister(db, account, wanted, filterOptions(wanted, catPath, acctName));
      expect(answer.rows.map((r) => r.memo), typed).toEqual(memos);
      expect(loaded.filter((r) => rowShows(r, wanted, textOf, "EUR")).map((r) => r.memo), typed).toEqual(memos);
    }
  });
});
