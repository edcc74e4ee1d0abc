import { describe, expect, it, vi } from "vitest";
import initSqlJs from "sql.js";
import { browserDriver } from "./browserDriver";

async function database() {
  const db = new (await initSqlJs()).Database();
  db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL); CREATE TABLE u (x)");
  return db;
}

describe("browserDriver", () => {
  it("prepares each text of a batch once and frees every statement, also after a failure", async () => {
    const db = await database();
    const prepareFresh = db.prepare.bind(db);
    const freed: string[] = [];
    const prepare = vi.spyOn(db, "prepare").mockImplementation((sql) => {
      const stmt = prepareFresh(sql);
      const free = stmt.free.bind(stmt);
      stmt.free = () => (freed.push(sql), free());
      return stmt;
    });
    const stmts = Array.from({ length: 10_000 }, (_, i) =>
      i % 2 === 0 ? { sql: "INSERT INTO t (v) VALUES (?)", params: [i === 5000 ? null : `v${i}`] } : { sql: "INSERT INTO u VALUES (?)", params: [i] },
    );
    await expect(browserDriver(db).batch!(stmts)).rejects.toThrow(/NOT NULL/);
    expect(prepare).toHaveBeenCalledTimes(2);
    expect(freed.sort()).toEqual(["INSERT INTO t (v) VALUES (?)", "INSERT INTO u VALUES (?)"]);
    expect(db.exec("SELECT COUNT(*) FROM t")[0].values[0][0]).toBe(2500);
  });

  it("answers lastId of the newest insert, also after an update", async () => {
    const driver = browserDriver(await database());
    expect(await driver.run("INSERT INTO t (v) VALUES (?)", ["a"])).toEqual({ changes: 1, lastId: 1 });
    expect(await driver.run("INSERT INTO t (v) VALUES (?)", ["b"])).toEqual({ changes: 1, lastId: 2 });
    expect(await driver.run("UPDATE t SET v = ?", [true])).toEqual({ changes: 2, lastId: 2 });
    expect(await driver.query("SELECT 1 AS x, 2 AS x, v FROM t WHERE id = ?", [1])).toEqual([{ x: 2, v: "1" }]);
  });
});
