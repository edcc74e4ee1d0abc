import { describe, expect, it } from "vitest";
import type { AccountRow } from "../core/accounts";
import type { FxConverter } from "../core/fx";
import { sidebarFigures } from "./sidebarGroups";

const account = (id: number, type: AccountRow["type"], balance: number, currency = "USD", closed = 0): AccountRow => ({
  id,
  name: `A${id}`,
  type,
  currency,
  closed,
  external_id: null,
  cost_basis: "fifo",
  balance,
});

// EUR at 1.5 on the day asked for; everything else one to one.
const fx = {
  base: "USD",
  toBase: (v: number, cur: string, date: string) => (cur === "EUR" && date === "2024-06-30" ? Math.round(v * 1.5) : v),
} as unknown as FxConverter;

describe("sidebar figures", () => {
  it("groups open accounts in order, adds holdings to cash, converts foreign values at today's rate, and leaves closed ones out", () => {
    const figures = sidebarFigures(
      [
        account(1, "credit", -2000),
        account(2, "checking", 10000),
        account(3, "savings", 1000, "EUR"),
        account(4, "cash", 999, "USD", 1),
        account(5, "investment", 300, "EUR"),
      ],
      new Map([[5, 700]]),
      fx,
      "2024-06-30",
    );
    expect(figures.groups.map((g) => [g.heading, g.total, g.accounts.map((a) => [a.account.id, a.value])])).toEqual([
      ["Banking", 11500, [[2, 10000], [3, 1000]]],
      ["Credit cards", -2000, [[1, -2000]]],
      ["Investments", 1500, [[5, 1000]]],
    ]);
    expect(figures.netWorth).toBe(11000);
  });
});
