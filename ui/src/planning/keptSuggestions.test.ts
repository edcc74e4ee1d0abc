import { describe, expect, it } from "vitest";
import { driverFactories } from "../platform/testSupport";
import { saveTransaction } from "../core/transactions";
import { installUndo } from "../core/undoLog";
import { keptSuggestions } from "./keptSuggestions";
import { saveRecurring } from "./recurring";
import { addAccount, openBooks } from "./testBooks";

describe.each(driverFactories)("the kept suggestions on the $name road", ({ open }) => {
  it("answer again what they answered until a labelled change touches what they read, or the day turns", async () => {
    const db = await openBooks(open);
    await installUndo(db);
    const checking = await addAccount(db, "Checking", "checking");
    const pay = (date: string, payee: string) =>
      db.tx((t) => saveTransaction(t, { accountId: checking, date, payee, splits: [{ amount: -1_599 }] }), "Pay");
    for (const date of ["2026-04-03", "2026-05-03", "2026-06-03"]) await pay(date, "Netflix");
    const today = "2026-06-15";

    const first = await keptSuggestions(db, today);
    expect(first.map((s) => s.payee)).toEqual(["Netflix"]);
    expect(keptSuggestions(db, today)).toBe(keptSuggestions(db, today));

    for (const date of ["2026-04-08", "2026-05-08", "2026-06-08"]) await pay(date, "Gym");
    expect((await keptSuggestions(db, today)).map((s) => s.payee).sort()).toEqual(["Gym", "Netflix"]);

    await db.tx(
      (t) =>
        saveRecurring(t, {
          account_id: checking,
          payee: "Gym",
          category_id: null,
          transfer_account_id: null,
          amount: -1_599,
          memo: null,
          freq: "monthly",
          next_date: "2026-07-08",
        }),
      "Bill",
    );
    expect((await keptSuggestions(db, today)).map((s) => s.payee)).toEqual(["Netflix"]);
    expect((await keptSuggestions(db, "2026-09-15")).map((s) => s.payee)).toEqual([]);
  });
});
