import { beforeEach, describe, expect, it, vi } from "vitest";
import { createAccount } from "../../core/accounts";
import { openDb } from "../../core/openDb";
import { driverFactories } from "../../platform/testSupport";
import { installUndo } from "../../core/undoLog";
import { fixtureText } from "../../import/importFixtures";

// The host as the page benchmark sees it: the switches answer what each test sets, the report is kept.
const answers = new Map<string, unknown>();
const sent: string[] = [];
let report: Record<string, unknown> | undefined;
const invoke = vi.fn(async (cmd: string, args: { report?: string }) => {
  sent.push(cmd);
  if (cmd === "bench_report") report = JSON.parse(args.report as string);
  return answers.get(cmd) ?? null;
});
vi.mock("../../platform/shellInterface", () => ({ invoke }));

const { runBenchIfRequested } = await import("./pageBench");

async function books() {
  const db = await openDb(await driverFactories[0].open());
  await installUndo(db);
  return db;
}

describe("the page benchmark on the page's road", () => {
  beforeEach(() => {
    answers.clear();
    sent.length = 0;
    report = undefined;
  });

  it("asks only for its input when the host names none", async () => {
    await runBenchIfRequested(await books());
    expect(sent).toEqual(["bench_input"]);
  });

  it("reads a CSV file with the CSV reader, imports, reads back, undoes and soaks, reporting in order", async () => {
    const db = await books();
    await createAccount(db, { name: "Everyday", type: "checking", currency: "USD", openingBalance: 0, openingDate: "2024-01-01" });
    answers.set("bench_input", ["/data/bank.csv", fixtureText("comma.csv")]);
    answers.set("soak_count", "2.5");
    await runBenchIfRequested(db);
    expect(Object.keys(report ?? {})).toEqual([
      "file",
      "imported",
      "soakOps",
      "registerPageRows",
      "duplicatesOnReimport",
      "balances",
      "warnings",
      "undone",
      "accountsAfterUndo",
      "reportPoints",
      "ms",
    ]);
    expect(report).toMatchObject({
      file: "/data/bank.csv",
      imported: { accountsCreated: 1, transactions: 3, investments: 0, skipped: 0 },
      soakOps: 2.5,
      duplicatesOnReimport: 3,
      balances: { Everyday: 0, Imported: 244750 },
      warnings: ["Row 4: could not read date/amount"],
      undone: "Import",
      accountsAfterUndo: 1,
    });
    expect(Object.keys(report?.ms as object)).toEqual([
      "parse",
      "preview",
      "commit",
      "listAccounts",
      "registerPage",
      "re-preview (all duplicates)",
      "reports/netWorth",
      "undo import",
      "soak",
      "soakOps",
    ]);
    expect(sent.slice(-2)).toEqual(["soak_count", "bench_report"]);
  });

  it("refuses a file the host did not load, before anything is written", async () => {
    const db = await books();
    answers.set("bench_input", ["/data/large.ofx", ""]);
    await expect(runBenchIfRequested(db)).rejects.toThrow(
      "The benchmark file /data/large.ofx was not loaded: it is a folder, empty, or larger than 2,000,000 bytes",
    );
    expect(sent).not.toContain("bench_report");
    expect(await db.query("SELECT id FROM accounts")).toEqual([]);
  });
});
