// Loads the browser SQLite module (sql.js) once per page: its loader script and the address of its
// WebAssembly file in parallel. A failed load is not retried.

import type { SqlJsStatic } from "sql.js";

let loading: Promise<SqlJsStatic> | undefined;

export function loadBrowserSqlite(): Promise<SqlJsStatic> {
  loading ??= Promise.all([import("sql.js"), import("sql.js/dist/sql-wasm-browser.wasm?url")]).then(
    ([loader, wasm]) => loader.default({ locateFile: () => wasm.default }),
  );
  return loading;
}
