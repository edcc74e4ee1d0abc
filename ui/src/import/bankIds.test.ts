import { describe, expect, it } from "vitest";
import { createAccount } from "../core/accounts";
import { addDays } from "../core/dates";
import type { Db } from "../core/db";
import { openDb } from "../core/openDb";
import { saveTransaction } from "../core/transactions";
import { driverFactories } from "../platform/testSupport";
import { commitImportPreview } from "./commitImport";
import { largeImport } from "./existingEntries";
import { previewImport } from "./importPreview";
import { type ImportFormat, newParsedAccount, newParsedImport, type ParsedImport, type ParsedTxn } from "./parsedImport";

const day = "2024-05-02";
const cart = (fitid: string | undefined, amount = -450, date = day): ParsedTxn => ({ date, amount, payee: "Coffee Cart", ...(fitid && { fitid }) });

const statementOf = (format: ImportFormat, txns: ParsedTxn[], name = "Bank – Checking"): ParsedImport => ({
  ...newParsedImport(format),
  accounts: [{ ...newParsedAccount({ name, currency: "USD", externalId: "sfin:conn:acct-1" }), txns }],
});

async function commit(db: Db, parsed: ParsedImport, targets: (number | null)[]) {
  const preview = await previewImport(db, parsed, targets);
  await db.tx((t) => commitImportPreview(t, preview), "Import");
}

const shown = async (db: Db, parsed: ParsedImport, targets: (number | null)[] = []) =>
  (await previewImport(db, parsed, targets)).accounts[0].txns.map((t) => `${t.item.fitid ?? "-"} ${t.status}${t.note ? `: ${t.note}` : ""}`);

describe.each(driverFactories)("bank ids in the duplicate preview on the $name road", ({ open }) => {
  // Booked: what the books hold on the same day, amount and payee before the second statement.
  it.each([
    ["a download, the twin listed first", "bank-sync", "sfin:c-100", ["sfin:c-101", "sfin:c-100"], ["sfin:c-101 new", "sfin:c-100 duplicate: Same import fingerprint"]],
    ["a download, the twin listed second", "bank-sync", "sfin:c-100", ["sfin:c-100", "sfin:c-101"], ["sfin:c-100 duplicate: Same import fingerprint", "sfin:c-101 new"]],
    ["a bank file, the twin listed first", "ofx", "c-100", ["c-101", "c-100"], ["c-101 new", "c-100 duplicate: Same import fingerprint"]],
    ["a bank file, the twin listed second", "ofx", "c-100", ["c-100", "c-101"], ["c-100 duplicate: Same import fingerprint", "c-101 new"]],
    ["a download over an entry made by hand", "bank-sync", undefined, ["sfin:c-101", "sfin:c-100"], ["sfin:c-101 duplicate: Same date, amount and payee", "sfin:c-100 new"]],
    ["a download over a bank file's entry, whose ids are of another kind", "bank-sync", "c-100", ["sfin:c-100"], ["sfin:c-100 duplicate: Same date, amount and payee"]],
  ] as const)("%s: a same-day twin with its own id is new", async (_, format, bookedId, listed, expected) => {
    const db = await openDb(await open());
    if (bookedId === undefined) {
      const checking = await createAccount(db, { name: "Bank – Checking", type: "checking" });
      await saveTransaction(db, { accountId: checking, date: day, payee: "Coffee Cart", splits: [{ amount: -450 }] });
    } else {
      await commit(db, statementOf(bookedId.startsWith("sfin:") ? "bank-sync" : "ofx", [cart(bookedId)]), []);
    }
    const [checking] = (await db.query<{ id: number }>("SELECT id FROM accounts")).map((a) => a.id);
    expect(await shown(db, statementOf(format, listed.map((id) => cart(id))), [checking])).toEqual(expected);
  });

  // Some banks give the same entries new ids from one statement or download to the next.
  const bakery = (fitid: string) => ({ date: "2025-03-03", amount: -2000, payee: "BAKERY", fitid });
  const hardware = (fitid: string) => ({ date: "2025-03-04", amount: -3550, payee: "HARDWARE STORE", fitid });
  const payroll = (fitid: string) => ({ date: "2025-03-05", amount: 100000, payee: "PAYROLL", fitid });
  const newIds = [bakery("B1"), hardware("B2"), payroll("B3")];
  // Each also after a long history brought in from a file, up to the day before the statement, where
  // telling the twins apart matters: an account as large as that reads only what it must.
  const long = [0, largeImport];
  const statements: [string, number[], ParsedTxn[], string[]][] = [
    ["the same statement with new ids", long, newIds, ["B1 duplicate: Same date, amount and payee", "B2 duplicate: Same date, amount and payee", "B3 duplicate: Same date, amount and payee"]],
    ["the same statement with new ids, in another order", [0], [...newIds].reverse(), ["B3 duplicate: Same date, amount and payee", "B2 duplicate: Same date, amount and payee", "B1 duplicate: Same date, amount and payee"]],
    ["the booked entry's own id beside a twin", long, [bakery("B1"), bakery("A1")], ["B1 new", "A1 duplicate: Same import fingerprint"]],
    ["the booked entry's own id after its twin", long, [bakery("A1"), bakery("B1")], ["A1 duplicate: Same import fingerprint", "B1 new"]],
    ["a statement listing the twin alone", [0], [bakery("B1")], ["B1 duplicate: Same date, amount and payee"]],
  ];
  it.each(statements.flatMap(([name, histories, listed, expected]) => histories.map((older) => [name, older, listed, expected] as const)))(
    "takes %s for what the books hold, after %i older entries",
    async (_, older, listed, expected) => {
      const db = await openDb(await open());
      await commit(db, statementOf("ofx", [bakery("A1"), hardware("A2"), payroll("A3")]), []);
      const [checking] = (await db.query<{ id: number }>("SELECT id FROM accounts")).map((a) => a.id);
      const history = Array.from({ length: older }, (_, i) => ({ date: addDays("2025-03-02", -Math.floor(i / 4)), amount: -100 - (i % 997), payee: `Shop ${i % 89}` }));
      if (older > 0) await commit(db, { ...newParsedImport("qif"), accounts: [{ ...newParsedAccount({ name: "Bank – Checking" }), txns: history }] }, [checking]);
      const again = statementOf("ofx", listed);
      expect(await shown(db, again, [checking])).toEqual(expected);
      await commit(db, again, [checking]);
      const twins = expected.filter((line) => line.endsWith(" new")).length;
      const statementDays = "SELECT COUNT(*) AS n, SUM(amount) AS total FROM transactions WHERE date >= '2025-03-03'";
      expect(await db.get(statementDays)).toEqual({ n: 3 + twins, total: 94450 - 2000 * twins });
    },
  );

  it("never offers as new an entry booked in the account where the bank account's entries went, whatever the target", async () => {
    const db = await openDb(await open());
    const mine = await createAccount(db, { name: "My Checking", type: "checking" });
    const savings = await createAccount(db, { name: "Savings", type: "savings" });
    await commit(db, statementOf("bank-sync", [cart("sfin:a", -100, "2024-05-01"), cart("sfin:b", -200)]), [mine]);
    // Another account holds one of the ids by chance, with other figures: the bank account's entries never went there.
    await saveTransaction(db, { accountId: savings, date: "2024-01-01", fitid: "sfin:c", splits: [{ amount: 99 }] });
    const again = statementOf("bank-sync", [cart("sfin:a", -100, "2024-05-01"), cart("sfin:b", -250), cart("sfin:c", -300)]);
    const elsewhere = ["sfin:a duplicate: Same bank transaction id, booked in My Checking", "sfin:b duplicate: Same bank transaction id, booked in My Checking"];
    expect(await shown(db, again)).toEqual([...elsewhere, "sfin:c new"]);
    // The same once the entries' account is known by the download's account id.
    await db.run("UPDATE accounts SET external_id = 'sfin:conn:acct-1' WHERE id = ?", [mine]);
    expect(await shown(db, { ...again, accounts: [{ ...again.accounts[0], txns: [cart("sfin:b", -250, "2024-05-09")] }] }, [savings])).toEqual([
      "sfin:b duplicate: Same bank transaction id, booked in My Checking",
    ]);
  });
});
