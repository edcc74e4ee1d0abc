import { describe, expect, it } from "vitest";
import type { NavTarget } from "./appContext";
import { accountTarget, defaultTarget, hasView, isAccountActive, isButtonActive, offeredViewButtons, registerViews, shownTarget, viewButtons } from "./frameViews";

const account = (id: number, type: string, closed = 0) => ({ id, type, closed });

describe("the frame's views", () => {
  it.each([
    ["no account", [], { name: "welcome" }],
    ["the first open checking account", [account(1, "savings"), account(2, "checking", 1), account(3, "checking")], { name: "register", accountId: 3 }],
    ["else the first open non-investment account", [account(1, "investment"), account(2, "credit")], { name: "register", accountId: 2 }],
    ["else the first open account", [account(1, "cash", 1), account(2, "investment")], { name: "register", accountId: 2 }],
  ])("open by default on %s", (_, accounts, target) => {
    expect(defaultTarget(accounts)).toEqual(target);
  });

  it.each([
    ["the chosen register while its account exists", { name: "register", accountId: 2 }, { name: "register", accountId: 2 }],
    ["the default once the chosen register's account is gone", { name: "register", accountId: 9 }, { name: "register", accountId: 1 }],
    ["the default once the chosen portfolio's account is gone", { name: "investments", accountId: 9 }, { name: "register", accountId: 1 }],
    ["a view of no account", { name: "reports" }, { name: "reports" }],
    ["the portfolio of all accounts", { name: "investments", accountId: 0 }, { name: "investments", accountId: 0 }],
    ["the default before any choice", null, { name: "register", accountId: 1 }],
  ] as [string, NavTarget | null, NavTarget][])("show %s", (_, chosen, shown) => {
    expect(shownTarget(chosen, [account(1, "checking"), account(2, "savings")])).toEqual(shown);
  });

  it("marks the portfolio and loan buttons active only without an account", () => {
    const portfolio = viewButtons.find((b) => b.label === "Portfolio")!;
    expect(isButtonActive(portfolio, { name: "investments" })).toBe(true);
    expect(isButtonActive(portfolio, { name: "investments", accountId: 0 })).toBe(true);
    expect(isButtonActive(portfolio, { name: "investments", accountId: 4 })).toBe(false);
    expect(isButtonActive(portfolio, { name: "reports" })).toBe(false);
  });

  it("marks an account active on its register or its portfolio, whichever its button opens", () => {
    expect(isAccountActive(2, { name: "register", accountId: 2 })).toBe(true);
    expect(isAccountActive(2, { name: "investments", accountId: 2 })).toBe(true);
    expect(isAccountActive(2, { name: "register", accountId: 3 })).toBe(false);
    expect(isAccountActive(2, { name: "loan", accountId: 2 })).toBe(false);
  });

  it("offers a view, its button and the doors to it only once it is registered", () => {
    const investment = { id: 7, type: "investment" };
    expect(hasView("investments")).toBe(false);
    expect(offeredViewButtons()).toEqual([]);
    expect(accountTarget(investment)).toEqual({ name: "register", accountId: 7 });
    registerViews({ investments: () => null, settings: () => null });
    expect(offeredViewButtons().map((b) => b.label)).toEqual(["Portfolio", "Settings"]);
    expect(accountTarget(investment)).toEqual({ name: "investments", accountId: 7 });
    expect(accountTarget({ id: 8, type: "checking" })).toEqual({ name: "register", accountId: 8 });
  });
});
