// A data file holding the demonstration books, written through the host_pipe tool as the program's
// "Explore with demo data" writes them: the file the interface benchmark runs on in CI.
// tsx e2e/demoBooks.ts <host_pipe tool> <data file> [today]

import { commandDriver } from "../src/core/commandDriver";
import { startHostPipe } from "../src/core/hostPipe";
import { openDb } from "../src/core/openDb";
import { installUndo } from "../src/core/undoLog";
import { loadDemoData } from "../src/frame/demo/loadDemoData";
import { demoToday } from "../src/frame/demo/demoToday";

const [tool, file, today] = process.argv.slice(2);
if (!tool || !file) throw new Error("usage: demoBooks.ts <host_pipe tool> <data file> [today]");
const host = startHostPipe(tool, file);
const db = await openDb(commandDriver(host.call));
await installUndo(db);
await loadDemoData(db, demoToday(today ?? null));
await host.close();
