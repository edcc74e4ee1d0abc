import { describe, expect, it } from "vitest";
import type { EntryStatus, ImportPreview, PreviewAccount, PreviewItem } from "./importPreview";
import { newParsedAccount, newParsedImport } from "./parsedImport";
import { choseNewAccount, choseTick, chosenCurrencies, noChoices, withChoices } from "./previewChoices";

const item = (status: EntryStatus): PreviewItem => ({ item: { date: "2024-03-01", amount: -450 }, status, include: status === "new" || status === "changed" });
const account = (name: string, statuses: EntryStatus[], targetId?: number): PreviewAccount => ({
  source: newParsedAccount({ name }),
  ...(targetId !== undefined && { targetId }),
  name,
  type: "checking",
  currency: "USD",
  txns: statuses.map(item),
  inv: [],
});
const previewOf = (...accounts: PreviewAccount[]): ImportPreview => ({ parsed: newParsedImport("qif"), accounts, warnings: [], names: { categories: 0, securities: 0, prices: 0 } });
const shown = (preview: ImportPreview) => preview.accounts.map((a) => [a.name, a.type, a.txns.map((t) => t.include)]);

describe("the person's choices in a preview read again", () => {
  // Checking made new as "Main", a cash account, its second row unticked and its third ticked in; Savings named too.
  let choices = choseNewAccount(noChoices, 0, { name: "Main" });
  choices = choseNewAccount(choices, 0, { type: "cash", currency: "EUR" });
  choices = choseNewAccount(choices, 1, { name: "Rainy day" });
  choices = choseTick(choices, 0, "txns", 1, { include: false, status: "new" });
  choices = choseTick(choices, 0, "txns", 2, { include: true, status: "duplicate" });

  it.each([
    ["another card retargeted", previewOf(account("Checking", ["new", "new", "duplicate"]), account("Savings", ["new"], 9)), [
      ["Main", "cash", [true, false, true]],
      ["Savings", "checking", [true]],
    ], 0],
    ["its own card sent to an account of the books", previewOf(account("Everyday", ["new", "new", "duplicate"], 7), account("Savings", ["new"])), [
      ["Everyday", "checking", [true, false, true]],
      ["Rainy day", "checking", [true]],
    ], 0],
    ["its own card's rows read as others", previewOf(account("Checking", ["new", "duplicate", "counterpart"]), account("Savings", ["new"])), [
      ["Main", "cash", [true, false, false]],
      ["Rainy day", "checking", [true]],
    ], 1],
  ])("keep the names, types and ticks set, after %s; a tick goes back only on a row of the same status", (_, read, expected, reset) => {
    const kept = withChoices(read, choices);
    expect([shown(kept.preview), kept.reset]).toEqual([expected, reset]);
    expect(chosenCurrencies(choices)).toEqual(["EUR", undefined]);
  });
});
