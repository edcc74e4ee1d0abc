import { describe, expect, it } from "vitest";
import { ensureSecurity } from "../investments/securities";
import { driverFactories } from "../platform/testSupport";
import { transferTarget } from "../register/saveEditorForm";
import { createAccount, listAccounts } from "./accounts";
import { ensureCategoryPath } from "./categories";
import { nameKey, nameKeySql } from "./nameKey";
import { openDb } from "./openDb";
import { ensurePayee, findPayee, memorizedSplits } from "./payees";
import { saveTransaction } from "./transactions";

// Names in other capitals, in either Unicode form, are one name in every script, Turkish capitals
// too; so are names whose spaces are other spaces or that hold zero-width characters. Other letters
// (accents, a cedilla) stay other names, as a zero-width joiner keeps a name apart.
const pairs: [string, string, boolean][] = [
  ["MÜLLER GMBH", "Müller GmbH", true],
  ["STRASSE", "Straße", true],
  ["GROẞ", "groß", true],
  ["Müller", "Muller", false],
  ["ÉPARGNE", "épargne", true],
  ["Ecole", "École", false],
  ["ОПЛАТА УСЛУГ", "Оплата услуг", true],
  ["Елка", "Ёлка", false],
  ["ΣΟΦΊΑ", "σοφία", true],
  ["ΔΕΗ ΛΟΓΑΡΙΑΣΜΌΣ", "ΔΕΗ λογαριασμός", true],
  ["İSTANBUL KEBAP", "İstanbul Kebap", true],
  ["ISTANBUL", "İstanbul", true],
  ["KIRMIZI", "kırmızı", true],
  ["KIRTASİYE", "Kırtasiye", true],
  ["IŞIK MARKET", "Işık Market", true],
  ["DİYARBAKIR KEBAP", "Diyarbakır Kebap", true],
  ["Işık", "Isik", false],
  ["Girokonto Su\u0308d", "GIROKONTO SÜD", true],
  ["I\u0307stanbul", "İSTANBUL", true],
  ["Müller\u00a0GmbH", "MÜLLER GMBH", true],
  ["Café\u202fBar", "CAFÉ BAR", true],
  ["Tokyo\u3000Gas", "TOKYO GAS", true],
  ["Re\u200bnt", "Rent", true],
  ["\ufeffMiete\u2060", "MIETE", true],
  ["Kontoführung", "Konto\u00adführung", true],
  ["Rent\u200d", "Rent", false],
];

describe("name keys", () => {
  it.each(pairs)("%s and %s: one name is %s", (a, b, same) => {
    expect(nameKey(a) === nameKey(b)).toBe(same);
  });
});

/** Every character from `first` to `last`. */
const letters = (first: number, last: number) => Array.from({ length: last - first + 1 }, (_, i) => String.fromCodePoint(first + i));

// The letters of the scripts names are written in, as characters alone and in words. Letters a
// later Unicode than the host's ICU knows are left out (Latin Extended-D, the newest Cyrillic).
const texts = [
  ...letters(0x20, 0x24f),
  ...letters(0x370, 0x58f),
  ...letters(0x10a0, 0x10ff),
  ...letters(0x13a0, 0x13ff),
  ...letters(0x1c80, 0x1c88),
  ...letters(0x1c90, 0x1cbf),
  ...letters(0x1e00, 0x1fff),
  ...letters(0x2000, 0x206f),
  ...letters(0x2100, 0x214f),
  ...letters(0x3000, 0x3003),
  "\u1680\ufeff",
  ...letters(0xab70, 0xabbf),
  ...letters(0xfb00, 0xfb17),
  ...pairs.flat().filter((p): p is string => typeof p === "string"),
  "Überweisung Miete",
  "ΟΔΟΣ ΣΟΦΊΑΣ",
  "ᾼ ΐ ǰ ŉ ﬃ",
];

describe.each(driverFactories)("the books' name_key on the $name road", ({ open }) => {
  it("gives every letter of every script the page's key, in SQL and in the page alike", async () => {
    const db = await openDb(await open());
    const keys = await db.query<{ folded: string; plain: string }>(
      `SELECT name_key(value) AS folded, ${nameKeySql("value")} AS plain FROM json_each(?) ORDER BY key`,
      [JSON.stringify(texts)],
    );
    const expected = texts.map((text) => nameKey(text));
    expect(keys.map((k) => k.folded)).toEqual(expected);
    expect(keys.map((k) => k.plain)).toEqual(expected);
  });
});

// A name typed in other capitals, or decomposed, beside the name first stored.
const typed: [string, string][] = [
  ["Müller GmbH", "MÜLLER GMBH"],
  ["Gebühren", "GEBÜHREN"],
  ["Épargne", "ÉPARGNE"],
  ["Оплата услуг", "ОПЛАТА УСЛУГ"],
  ["Σοφία", "ΣΟΦΊΑ"],
  ["İstanbul Kebap", "ISTANBUL KEBAP"],
  ["Süd", "SU\u0308D"],
  ["Kırtasiye", "KIRTASİYE"],
  ["Işık Market", "IŞIK MARKET"],
  ["Diyarbakır Kebap", "DİYARBAKIR KEBAP"],
  ["Stadtwerke\u00a0Köln", "Stadtwerke Köln"],
  ["Re\u200bnt", "RENT"],
];

describe.each(driverFactories)("names looked up on the $name road", ({ open }) => {
  it("find the name first stored in every script and form, and make no second one", async () => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Girokonto", type: "checking", currency: "EUR" });
    for (const [stored, other] of typed) {
      const category = await ensureCategoryPath(db, `Ausgaben:${stored}`);
      await saveTransaction(db, { accountId: account, date: "2024-03-01", payee: stored, tags: [stored], splits: [{ categoryId: category, amount: -100 }] });
      expect(await ensureCategoryPath(db, `AUSGABEN:${other}`), other).toBe(category);
      expect(await ensurePayee(db, other), other).toBe(await ensurePayee(db, stored));
      expect((await memorizedSplits(db, other, account))?.map((s) => s.category_id), other).toEqual([category]);
      await saveTransaction(db, { accountId: account, date: "2024-03-02", payee: other, tags: [other], splits: [{ categoryId: category, amount: -100 }] });
      const security = await ensureSecurity(db, { name: stored });
      expect(await ensureSecurity(db, { name: other }), other).toBe(security);
    }
    const names = async (table: string) => (await db.query<{ name: string }>(`SELECT name FROM ${table} ORDER BY id`)).map((r) => r.name);
    const stored = typed.map(([name]) => name);
    expect(await names("payees")).toEqual(stored);
    expect(await names("tags")).toEqual(stored);
    expect(await names("securities")).toEqual(stored);
    expect(await names("categories")).toEqual(["Ausgaben", ...stored]);
  });

  it("store a decomposed name composed, and keep two names of one key apart, finding each by its spelling", async () => {
    const db = await openDb(await open());
    expect(await ensurePayee(db, "Girokonto Su\u0308d")).toBe(await ensurePayee(db, "Girokonto Süd"));
    await db.run("INSERT INTO payees (name) VALUES ('Müller'), ('MÜLLER')");
    const first = await ensurePayee(db, "Müller");
    const second = (await findPayee(db, "MÜLLER"))!;
    expect(second).not.toBe(first);
    for (const name of ["müller", "MüLLER"]) expect(await ensurePayee(db, name), name).toBe(first);
    expect(await ensurePayee(db, "MU\u0308LLER")).toBe(second);
    expect((await db.query<{ name: string }>("SELECT name FROM payees ORDER BY id")).map((r) => r.name)).toEqual(["Girokonto Süd", "Müller", "MÜLLER"]);
  });

  // Two names of one key, as a file of an earlier build holds them: the spelling of either finds
  // it, any other the first; `other` is neither.
  const twins: [string, string, string][] = [
    ["Épargne", "épargne", "ÉPARGNE"],
    ["Müller GmbH", "MÜller GmbH", "MÜLLER GMBH"],
    ["Kirtasiye", "Kırtasiye", "KIRTASİYE"],
    ["Miete Büro", "Miete\u00a0Büro", "MIETE BÜRO"],
  ];

  it.each(twins)("find %s and its twin %s each by its own spelling, %s as the first", async (first, second, other) => {
    const db = await openDb(await open());
    const account = await createAccount(db, { name: "Girokonto", type: "checking", currency: "EUR" });
    const parent = await ensureCategoryPath(db, "Sparen");
    for (const name of [first, second]) {
      await db.run("INSERT INTO accounts (name, type, currency) VALUES (?, 'savings', 'EUR')", [name]);
      await db.run("INSERT INTO categories (name, parent_id) VALUES (?, ?)", [name, parent]);
      for (const table of ["payees", "tags", "securities"]) await db.run(`INSERT INTO ${table} (name) VALUES (?)`, [name]);
    }
    const ids = async (name: string) => {
      const category = await ensureCategoryPath(db, `Sparen:${name}`);
      const txn = await saveTransaction(db, { accountId: account, date: "2024-03-01", payee: name, tags: [name], splits: [{ categoryId: category, amount: -100 }] });
      const row = await db.get<{ payee_id: number; tag_id: number }>(
        "SELECT t.payee_id, x.tag_id FROM transactions t JOIN txn_tags x ON x.txn_id = t.id WHERE t.id = ?",
        [txn],
      );
      return {
        payee: row!.payee_id,
        tag: row!.tag_id,
        category,
        security: await ensureSecurity(db, { name }),
        account: transferTarget(`[${name}]`, await listAccounts(db))?.id,
      };
    };
    const [a, b] = [await ids(first), await ids(second)];
    for (const kind of Object.keys(a) as (keyof typeof a)[]) expect(a[kind], kind).not.toBe(b[kind]);
    // A payee typed in the register fills the new row from its own entries.
    const filled = async (name: string) => (await memorizedSplits(db, name, account))?.map((s) => s.category_id);
    expect([await filled(first), await filled(second), await filled(other)]).toEqual([[a.category], [b.category], [a.category]]);
    expect(await ids(other)).toEqual(a);
    expect(await ids(second.normalize("NFD"))).toEqual(b);
    for (const table of ["payees", "tags", "securities"]) expect((await db.get<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))?.n, table).toBe(2);
    expect((await db.get<{ n: number }>("SELECT COUNT(*) AS n FROM accounts"))?.n).toBe(3);
    expect((await db.get<{ n: number }>("SELECT COUNT(*) AS n FROM categories"))?.n).toBe(3);
  });
});
