import { describe, expect, it } from "vitest";
import { setFxRate, loadFx } from "../../../core/fx";
import { driverFactories } from "../../../platform/testSupport";
import { openBooks } from "../../testBooks";
import { dueNote, dueSoon, dueState, scheduleCategoryLabel } from "./billRows";

const today = "2026-03-10";

describe("the bills page's figures", () => {
  it("counts and nets what falls due within 30 days, overdue included, each amount converted from its account's currency", async () => {
    const db = await openBooks(driverFactories[0].open);
    await setFxRate(db, "JPY", "2026-01-01", 0.0067);
    const fx = await loadFx(db);
    const currency = new Map([[1, "USD"], [2, "JPY"]]);
    const list = [
      { account_id: 1, amount: -5000, next_date: "2026-02-01" },
      { account_id: 2, amount: -1500, next_date: "2026-04-09" },
      { account_id: 1, amount: 200000, next_date: "2026-04-10" },
    ];
    // ¥1,500 is $10.05, not $15.00; the deposit due in 31 days is left out.
    expect(dueSoon(list, today, (id) => currency.get(id) as string, fx)).toEqual({ count: 2, net: -5000 - 1005 });
  });

  it.each([
    [-2, 7, "2d overdue", "overdue"],
    [0, 7, "today", "due"],
    [3, 7, "in 3d", "due"],
    [8, 7, "in 8d", undefined],
  ])("a schedule %d days away with %d remind days reads %j and is %s", (d, remind, note, state) => {
    expect(dueNote(d)).toBe(note);
    expect(dueState(d, remind)).toBe(state);
  });

  it("labels a transfer by its account in brackets, else by its category's path", () => {
    const names = new Map([[4, "Savings"]]);
    const paths = new Map([[9, "Bills:Power"]]);
    expect(scheduleCategoryLabel({ category_id: null, transfer_account_id: 4 }, names, paths)).toBe("[Savings]");
    expect(scheduleCategoryLabel({ category_id: 9, transfer_account_id: null }, names, paths)).toBe("Bills:Power");
    expect(scheduleCategoryLabel({ category_id: null, transfer_account_id: null }, names, paths)).toBe("");
  });
});
