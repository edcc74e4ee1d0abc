import { afterEach, describe, expect, it } from "vitest";
import { invoke, listen } from "./shellInterface";

function installHost(reply: (body: string) => Promise<unknown>) {
  const sent: string[] = [];
  const listeners = new Map<string, (p: unknown) => void>();
  (globalThis as Record<string, unknown>).window = {
    webkit: { messageHandlers: { bramloft: { postMessage: (body: string) => (sent.push(body), reply(body)) } } },
    __BRAMLOFT_INTERNALS__: {
      listen: (event: string, handler: (p: unknown) => void) => (listeners.set(event, handler), () => listeners.delete(event)),
    },
  };
  return { sent, listeners };
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>).window;
});

describe("invoke", () => {
  it("sends the name and arguments as one JSON text and answers the parsed result", async () => {
    const { sent } = installHost(async () => '[{"id":1,"name":"Cash"}]');
    await expect(invoke("db_query", { sql: "SELECT 1", params: [] })).resolves.toEqual([{ id: 1, name: "Cash" }]);
    expect(JSON.parse(sent[0])).toEqual({ cmd: "db_query", args: { sql: "SELECT 1", params: [] } });
  });

  it("sends an empty argument object when none is given", async () => {
    const { sent } = installHost(async () => "null");
    await expect(invoke("db_path")).resolves.toBeNull();
    expect(JSON.parse(sent[0]).args).toEqual({});
  });

  it("rejects with the host's text itself, not an Error", async () => {
    installHost(async () => {
      throw new Error("SQL rejected: mutate meta via typed commands only");
    });
    await expect(invoke("db_run", {})).rejects.toBe("SQL rejected: mutate meta via typed commands only");
  });
});

describe("listen", () => {
  it("subscribes through the internals global and unsubscribes with the returned function", () => {
    const { listeners } = installHost(async () => "null");
    const seen: unknown[] = [];
    const stop = listen("import-progress", (p) => seen.push(p));
    listeners.get("import-progress")!({ frac: 0.5, stage: "stage" });
    stop();
    expect(seen).toEqual([{ frac: 0.5, stage: "stage" }]);
    expect(listeners.has("import-progress")).toBe(false);
  });
});
