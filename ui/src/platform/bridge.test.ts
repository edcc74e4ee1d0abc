import { afterEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn<(cmd: string, args?: object) => Promise<unknown>>();
vi.mock("./shellInterface", () => ({ invoke }));

async function loadBridge(native: boolean, confirm: (text: string) => boolean | Promise<boolean> = () => false) {
  vi.resetModules();
  invoke.mockReset();
  vi.stubGlobal("window", native ? { __BRAMLOFT_INTERNALS__: {}, confirm } : undefined);
  return import("./bridge");
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("bridge in a plain browser", () => {
  it("answers the host services with their browser defaults", async () => {
    const bridge = await loadBridge(false);
    expect(bridge.isNative).toBe(false);
    expect(await bridge.recentFiles()).toEqual([]);
    expect(await bridge.listBackups("/books.sorvik")).toEqual([]);
    expect(await bridge.pickPath("open", "Open data file")).toBeNull();
    expect(await bridge.preImportBackup()).toBe(true);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("exports by downloading the text under the given name", async () => {
    const bridge = await loadBridge(false);
    const link = { href: "", download: "", click: vi.fn() };
    vi.stubGlobal("document", { createElement: () => link });
    expect(await bridge.exportFile("Car/Boat.csv", "x,y\n")).toBe(true);
    expect(link.download).toBe("Car-Boat.csv");
    expect(link.click).toHaveBeenCalledOnce();
  });
});

describe("bridge in the desktop program", () => {
  it("exports through a save dialog and writes nothing when it is cancelled", async () => {
    const bridge = await loadBridge(true);
    invoke.mockResolvedValueOnce(null);
    expect(await bridge.exportFile("prices.csv", "a,b")).toBe(false);
    expect(invoke.mock.calls).toEqual([
      ["pick_path", { mode: "save", title: "Export CSV", exts: ["csv"], defaultName: "prices.csv" }],
    ]);
    invoke.mockResolvedValueOnce("/tmp/prices.csv").mockResolvedValueOnce(null);
    expect(await bridge.exportFile("prices.csv", "a,b")).toBe(true);
    expect(invoke).toHaveBeenLastCalledWith("write_text_file", { path: "/tmp/prices.csv", contents: "a,b" });
  });

  it("offers a file-name-safe default name and passes a failed write's text on", async () => {
    const bridge = await loadBridge(true);
    invoke.mockResolvedValueOnce("/gone/x.csv").mockRejectedValueOnce("x.csv could not be written: the folder it was to go in is not there any more. Choose another place, then export again.");
    await expect(bridge.exportFile("Car/Boat loan-amortization.csv", "a")).rejects.toBe("x.csv could not be written: the folder it was to go in is not there any more. Choose another place, then export again.");
    expect(invoke.mock.calls[0]).toEqual(["pick_path", { mode: "save", title: "Export CSV", exts: ["csv"], defaultName: "Car-Boat loan-amortization.csv" }]);
  });

  it.each([true, false])("asks before importing without a backup and answers the user's choice (%s)", async (choice) => {
    const asked: string[] = [];
    const bridge = await loadBridge(true, async (text) => (asked.push(text), choice));
    invoke.mockRejectedValueOnce("disk full");
    expect(await bridge.preImportBackup()).toBe(choice);
    expect(asked).toEqual([
      "Couldn't make a backup before importing (disk full). Import anyway? You can still undo the import.",
    ]);
  });

  it("passes the host's error text on unchanged", async () => {
    const bridge = await loadBridge(true);
    invoke.mockRejectedValueOnce("That is not a Bramloft data file.");
    await expect(bridge.dbSwitch("open", "/tmp/x.txt")).rejects.toBe("That is not a Bramloft data file.");
  });

  it("tells its listeners of each save refused because the data file is gone, whatever command carried it", async () => {
    const bridge = await loadBridge(true);
    const heard = vi.fn();
    const stop = bridge.onDataFileGone(heard);
    invoke.mockRejectedValueOnce(bridge.dataFileGone).mockRejectedValueOnce("disk full").mockRejectedValueOnce(bridge.dataFileGone);
    await expect(bridge.callNative("db_exec", { sql: "COMMIT" })).rejects.toBe(bridge.dataFileGone);
    await expect(bridge.callNative("db_exec", { sql: "COMMIT" })).rejects.toBe("disk full");
    stop();
    await expect(bridge.callNative("import_rows", {})).rejects.toBe(bridge.dataFileGone);
    expect(heard).toHaveBeenCalledOnce();
  });
});

describe("requests and secrets through the bridge", () => {
  const url = "https://www.alphavantage.co/query?function=GLOBAL_QUOTE&symbol=IBM&apikey=SECRETKEY1";

  it("names a failed request's address without its path or query, in the host and in a browser", async () => {
    const native = await loadBridge(true);
    invoke.mockRejectedValueOnce(`network error: ${url}: Dns Failed`);
    await expect(native.httpClient.request("GET", url)).rejects.toBe("network error: https://www.alphavantage.co: Dns Failed");
    expect(invoke).toHaveBeenCalledWith("https_request", { method: "GET", url, headers: {} });

    const browser = await loadBridge(false);
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError(`Failed to fetch ${url}`)));
    await expect(browser.httpClient.request("GET", url)).rejects.toBe(
      "network error: https://www.alphavantage.co: Failed to fetch https://www.alphavantage.co",
    );
  });

  it("answers an HTTP error status as an answer", async () => {
    const browser = await loadBridge(false);
    vi.stubGlobal("fetch", async () => ({ status: 503, text: async () => "busy" }));
    expect(await browser.httpClient.request("GET", url, { Accept: "application/json" })).toEqual({ status: 503, body: "busy" });
  });

  it("keys the host's keychain entry by service and data file", async () => {
    const bridge = await loadBridge(true);
    invoke.mockImplementation(async (cmd) => (cmd === "db_path" ? "/home/me/Books/home.sorvik" : null));
    const db = { get: async () => ({ value: "keychain" }) } as unknown as import("../core/db").Db;
    await (await bridge.quoteKeyStore(db)).get();
    await (await bridge.openSecretStore(db)).get();
    expect(invoke.mock.calls.filter(([cmd]) => cmd === "secret_get")).toEqual([
      ["secret_get", { key: "alphavantage:/home/me/Books/home.sorvik" }],
      ["secret_get", { key: "simplefin:/home/me/Books/home.sorvik" }],
    ]);
  });
});
