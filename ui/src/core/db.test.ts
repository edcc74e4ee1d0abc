import { describe, expect, it } from "vitest";
import type { Db } from "./db";
import type { DbDriver } from "./dbDriver";
import { diskFullMessage } from "./diskFull";
import { checkIntegrity } from "./integrity";
import { NameIdCache } from "./nameIdCache";
import { openDb } from "./openDb";
import { StatementBatch } from "./statementBatch";
import { browserDriver } from "../platform/browserDriver";
import { driverFactories, hostRulesDriver } from "../platform/testSupport";
import { installUndo } from "./undoLog";
import initSqlJs from "sql.js";

const payees = async (db: Db) => (await db.query<{ name: string }>("SELECT name FROM payees ORDER BY id")).map((r) => r.name);
const markers = async (db: Db) => db.query("SELECT label FROM undolog WHERE sql IS NULL ORDER BY seq");

function gate(): { opened: Promise<void>; open: () => void } {
  let open = () => {};
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open };
}

describe.each(driverFactories)("Db on the $name road", ({ open }) => {
  it("writes undo markers only for labelled transactions after installUndo, and one per outer call", async () => {
    const db = await openDb(await open());
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('before undo')"), "Before");
    await installUndo(db);
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('no label')"), null);
    await db.tx(async (t) => {
      await t.run("INSERT INTO payees (name) VALUES ('outer')");
      await t.tx((inner) => inner.run("INSERT INTO payees (name) VALUES ('nested')"), "Inner");
    }, "Outer");
    expect(await markers(db)).toEqual([{ label: "Outer" }]);
    expect(await payees(db)).toEqual(["before undo", "no label", "outer", "nested"]);
  });

  it("leaves no undo step when its BEGIN fails", async () => {
    const driver = await open();
    const db = await openDb(driver);
    await installUndo(db);
    await driver.exec("BEGIN");
    await expect(db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('never')"), "Stray")).rejects.toThrow(/transaction/);
    await driver.exec("COMMIT");
    expect(await markers(db)).toEqual([]);
    expect(await payees(db)).toEqual([]);
  });

  it("rolls the outer transaction back when a nested one fails uncaught", async () => {
    const db = await openDb(await open());
    const failing = db.tx(async (t) => {
      await t.run("INSERT INTO payees (name) VALUES ('outer')");
      await t.tx((inner) => inner.run("INSERT INTO nowhere VALUES (1)"));
    });
    await expect(failing).rejects.toThrow(/nowhere/);
    expect(await payees(db)).toEqual([]);
  });

  it("runs transactions one after the other, a failed one not stopping the next", async () => {
    const db = await openDb(await open());
    const order: string[] = [];
    const first = db.tx(async (t) => {
      order.push("first begins");
      await t.run("INSERT INTO payees (name) VALUES ('first')");
      order.push("first ends");
      throw new Error("first failed");
    });
    const second = db.tx(async (t) => {
      order.push("second begins");
      await t.run("INSERT INTO payees (name) VALUES ('second')");
      return "second result";
    });
    await expect(first).rejects.toThrow("first failed");
    await expect(second).resolves.toBe("second result");
    expect(order).toEqual(["first begins", "first ends", "second begins"]);
    expect(await payees(db)).toEqual(["second"]);
  });

  it("queues a tx called from outside the open transaction instead of running it inside", async () => {
    const db = await openDb(await open());
    const longImport = gate();
    const importing = db.tx(async (t) => {
      await t.run("INSERT INTO payees (name) VALUES ('imported')");
      await longImport.opened;
      throw new Error("import cancelled");
    }, "Import");
    await new Promise((resolve) => setTimeout(resolve, 0));
    let keyRan = false;
    const keyPressed = db.tx(async (t) => {
      keyRan = true;
      await t.run("INSERT INTO payees (name) VALUES ('by key')");
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(keyRan).toBe(false);
    longImport.open();
    await expect(importing).rejects.toThrow("import cancelled");
    await keyPressed;
    expect(await payees(db)).toEqual(["by key"]);
  });

  it("runs a step between transactions only once the open one has ended, and holds back the next", async () => {
    const db = await openDb(await open());
    const order: string[] = [];
    const change = gate();
    const editing = db.tx(async (t) => {
      await t.run("INSERT INTO payees (name) VALUES ('edit')");
      await change.opened;
      order.push("edit commits");
    });
    const switching = db.betweenTransactions(async () => {
      order.push(`switch sees ${(await payees(db)).join(",")}`);
      await new Promise((resolve) => setTimeout(resolve, 5));
      order.push("switch done");
    });
    const after = db.tx(() => {
      order.push("next change begins");
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(order).toEqual([]);
    change.open();
    await Promise.all([editing, switching, after]);
    expect(order).toEqual(["edit commits", "switch sees edit", "switch done", "next change begins"]);
  });

  it("finds and repairs a wrong cached balance at open", async () => {
    const db = await openDb(await open());
    await db.exec(
      "INSERT INTO accounts (id, name, type) VALUES (1, 'Checking', 'checking'); INSERT INTO transactions (account_id, date, amount, inl) VALUES (1, '2024-01-01', 500, 1), (1, '2024-01-02', -200, 1);",
    );
    await db.run("UPDATE accounts SET balance_cached = 999 WHERE id = 1");
    expect(await checkIntegrity(db)).toEqual([
      { code: "balance_cached", detail: "account 1 (Checking): cached=999 actual=300" },
    ]);
    await openDb(db.driver);
    expect(await checkIntegrity(db)).toEqual([]);
  });
});

describe("integrity checks", () => {
  async function fresh(): Promise<Db> {
    return openDb(await driverFactories[0].open());
  }

  it("report split sums and transfer links that break the rules", async () => {
    const db = await fresh();
    await db.exec(
      [
        "INSERT INTO accounts (id, name, type) VALUES (1, 'A', 'checking'), (2, 'B', 'checking');",
        "INSERT INTO transactions (id, account_id, date, amount, inl) VALUES (1, 1, '2024-01-01', 100, 0), (2, 1, '2024-01-01', 50, 1), (3, 1, '2024-01-01', 10, 0), (4, 2, '2024-01-01', -10, 0);",
        "INSERT INTO splits (id, txn_id, amount) VALUES (1, 1, 60), (2, 2, 50);",
        "INSERT INTO splits (id, txn_id, amount, transfer_account_id, link_split_id) VALUES (3, 3, 10, 2, 4), (4, 4, -10, 1, 1), (5, 1, 30, NULL, 2);",
      ].join("\n"),
    );
    expect(await checkIntegrity(db)).toEqual([
      { code: "split_sum", detail: "txn 1: amount=100 splits=90" },
      { code: "split_sum", detail: "txn 2: inline split plus split rows" },
      { code: "transfer_link", detail: "split 3 ↔ 4 not mutual" },
      { code: "transfer_link", detail: "split 4 links to missing 1" },
      { code: "transfer_link", detail: "split 5 links to missing 2" },
    ]);
  });

  it("fail the open on quick-check findings after repairing cached balances", async () => {
    const driver = await driverFactories[0].open();
    const db = await openDb(driver);
    await db.exec("INSERT INTO accounts (id, name, type, balance_cached) VALUES (1, 'A', 'cash', 7)");
    const damaged: DbDriver = {
      ...driver,
      query: (sql, params) =>
        sql === "PRAGMA quick_check"
          ? Promise.resolve([{ quick_check: "row 3 missing from index x" }, { quick_check: "page 9 never used" }])
          : driver.query(sql, params),
    };
    await expect(openDb(damaged)).rejects.toThrow(
      "This data file failed SQLite integrity_check (row 3 missing from index x; page 9 never used). Restore from the newest file in the .backups folder next to the data file, or contact support with the crash log.",
    );
    expect(await db.get("SELECT balance_cached FROM accounts")).toEqual({ balance_cached: 0 });
  });
});

describe("StatementBatch and NameIdCache", () => {
  it("hand out ids after MAX(rowid), match names ignoring case and send one batch", async () => {
    const driver = hostRulesDriver(new (await initSqlJs()).Database());
    const db = await openDb(driver);
    await db.exec("INSERT INTO payees (id, name) VALUES (4, 'Coffee'), (9, 'Rent')");
    const bulk = new StatementBatch(db);
    const names = new NameIdCache(bulk);
    expect(await names.get(" Coffee ")).toBe(4);
    expect(await names.get("coffee")).toBe(4);
    expect(await names.get("")).toBeNull();
    expect(await names.all(["Bakery", "RENT", "bakery", null, "Zoo"])).toEqual([10, 9, 11]);
    expect(bulk.size()).toBe(2);
    driver.commands.length = 0;
    await db.batch([]);
    await bulk.flush();
    expect(driver.commands).toEqual(["db_batch"]);
    expect(await payees(db)).toEqual(["Coffee", "Rent", "Bakery", "Zoo"]);
    expect(await bulk.id("payees")).toBe(12);
  });
});

describe("a change that finds the disk full", () => {
  it("fails with the full disk in words every time, saves nothing, and lets the next change run once there is room", async () => {
    const database = new (await initSqlJs()).Database();
    const db = await openDb(browserDriver(database));
    const pages = database.exec("PRAGMA page_count")[0].values[0][0] as number;
    database.exec(`PRAGMA max_page_count = ${pages + 1}`);
    const large = "x".repeat(64 * 1024);
    for (const label of ["Add payee", "Add payee again"]) {
      const adding = db.tx((t) => t.run("INSERT INTO payees (name) VALUES (?)", [large]), label);
      await expect(adding).rejects.toThrow(diskFullMessage);
    }
    expect(await payees(db)).toEqual([]);
    database.exec("PRAGMA max_page_count = 1000000");
    await db.tx((t) => t.run("INSERT INTO payees (name) VALUES ('with room')"));
    expect(await payees(db)).toEqual(["with room"]);
  });
});
