import { describe, expect, it } from "vitest";
import type { ImportPreview, PreviewAccount, PreviewItem } from "./importPreview";
import { newParsedAccount, newParsedImport, type ParsedInv } from "./parsedImport";
import { nothingTicked, previewTargets, previewTotals, retargeted, setEntryIncluded, setNewAccount } from "./previewEdits";

const item = (status: PreviewItem["status"], include = status === "new"): PreviewItem => ({ item: { date: "2024-01-01", amount: -100 }, status, include });
const inv = (status: PreviewItem["status"]): PreviewItem<ParsedInv> => ({ item: { date: "2024-01-01", action: "buy", security: "X", amount: 1 }, status, include: status === "new" });
const account = (fields: Partial<PreviewAccount>): PreviewAccount => ({ source: newParsedAccount(), name: "A", type: "checking", currency: "USD", txns: [], inv: [], ...fields });

const preview: ImportPreview = {
  parsed: newParsedImport("ofx"),
  accounts: [
    account({ targetId: 7, txns: [item("new"), item("duplicate", true), item("possible"), item("counterpart")], inv: [inv("duplicate"), inv("new")] }),
    account({ txns: [item("new"), item("changed", true)] }),
  ],
  warnings: [],
  names: { categories: 0, securities: 0, prices: 0 },
};

describe("the preview's edits", () => {
  const unticked = <T>(items: PreviewItem<T>[]) => items.map((item) => ({ ...item, include: false }));
  const untickedAll = { ...preview, accounts: preview.accounts.map((a) => ({ ...a, txns: unticked(a.txns), inv: unticked(a.inv) })) };

  it.each([
    ["as read", preview, { selected: 4, updated: 1, duplicates: 2 }, false],
    ["with the possible duplicate ticked too", setEntryIncluded(preview, 0, "txns", 2, true), { selected: 5, updated: 1, duplicates: 1 }, false],
    [
      "with the ticked duplicate unticked and the investment one ticked",
      setEntryIncluded(setEntryIncluded(preview, 0, "txns", 1, false), 0, "inv", 0, true),
      { selected: 4, updated: 1, duplicates: 2 },
      false,
    ],
    ["with every entry unticked", untickedAll, { selected: 0, updated: 0, duplicates: 3 }, true],
    ["with only the change to a booked entry ticked", setEntryIncluded(untickedAll, 1, "txns", 1, true), { selected: 0, updated: 1, duplicates: 3 }, false],
    ["of a file of lists alone", { ...preview, accounts: [] }, { selected: 0, updated: 0, duplicates: 0 }, false],
  ])("counts ticked entries, ticked changes to booked ones, and the likely duplicates left unticked, bank and investment alike, %s", (_, edited, totals, nothing) => {
    expect([previewTotals(edited), nothingTicked(edited)]).toEqual([totals, nothing]);
    expect(previewTotals(preview).selected).toBe(4);
  });

  it("renames a new account in a copy, and retargets one account keeping the others", () => {
    const renamed = setNewAccount(preview, 1, { name: "Cash box", type: "cash" });
    expect([renamed.accounts[1].name, renamed.accounts[1].type, preview.accounts[1].name]).toEqual(["Cash box", "cash", "A"]);
    expect(retargeted(previewTargets(preview), 1, 3)).toEqual([7, 3]);
    expect(retargeted(previewTargets(preview), 0, null)).toEqual([null, null]);
  });
});
