import { describe, expect, it } from "vitest";
import { browserDriver } from "../../platform/browserDriver";
import type { Db } from "../../core/db";
import { openDb } from "../../core/openDb";
import { driverFactories } from "../../platform/testSupport";
import { undoLast } from "../../core/undo";
import { installUndo, undoLabel } from "../../core/undoLog";
import { createAccount } from "../../core/accounts";
import { saveTransaction } from "../../core/transactions";
import { commitImportPreview } from "../commitImport";
import { nothingNew } from "../emptyImport";
import { matchImportAccounts, previewImport } from "../importPreview";
import type { ParsedImport } from "../parsedImport";
import initSqlJs from "sql.js";
import { fetchBankSync, lastBankSync, recordBankSync, setLastBankSync } from "./bankSync";
import { BankSyncError } from "../../platform/bankSyncError";
import { KeychainRefusal, type SecretPlace, type SecretStore } from "../../platform/secretStore";
import type { HttpResponse, ServiceHttp } from "../../platform/serviceHttp";
import { claimSimplefinToken, decodeSetupToken } from "../../platform/simplefinToken";

const claimUrl = "https://bridge.example/simplefin/claim/0d2ea3c3-one-time";
const accessUrl = "https://us%40er:p%3Ass@bridge.example/simplefin/bridge/";
const password = "p%3Ass";
const token = (text: string) => Buffer.from(text).toString("base64");

/** A bank-sync store in memory; a keychain that refuses gives the reason. */
function memoryStore(refusal?: string) {
  let kept: { value: string; place: SecretPlace } | null = null;
  const store: SecretStore = {
    where: async () => kept?.place ?? null,
    get: async () => kept?.value ?? null,
    set: async (value) => {
      if (refusal) throw new KeychainRefusal(refusal);
      kept = { value, place: "keychain" };
      return "keychain";
    },
    keepInFile: async (value) => {
      kept = { value, place: "file" };
      return "file";
    },
    clear: async () => {
      kept = null;
    },
  };
  return store;
}

type Reply = HttpResponse | { reject: string };
const json = (body: unknown, status = 200): Reply => ({ status, body: JSON.stringify(body) });

/** SimpleFIN Bridge as answers by route; every request is kept as sent. */
function fakeBridge(routes: { claim?: Reply; info?: Reply; accounts?: (url: URL) => Reply }) {
  const requests: { method: string; url: string; headers: Record<string, string> }[] = [];
  const http: ServiceHttp = {
    async request(method, url, headers) {
      requests.push({ method, url, headers });
      const path = new URL(url).pathname;
      const reply = path.startsWith("/simplefin/claim/")
        ? routes.claim
        : path.endsWith("/info")
          ? routes.info
          : path.endsWith("/accounts")
            ? routes.accounts?.(new URL(url))
            : undefined;
      if (!reply) return { status: 404, body: "not found" };
      if ("reject" in reply) throw reply.reject;
      return reply;
    },
  };
  return { http, requests };
}

const failureOf = (work: Promise<unknown>) => work.then(() => expect.fail("no failure"), (failure: unknown) => failure as Error);

describe("a SimpleFIN setup token", () => {
  const padded = "https://bridge.example/simplefin/claim/0d2ea3c3-one-time-x";
  const withSymbols = "https://bridge.example/simplefin/claim/~~~?q=???>>>";

  it.each([
    ["as copied", token(claimUrl), claimUrl],
    ["with line breaks and blanks", `  ${token(claimUrl).replace(/(.{16})/g, "$1\n ")}\t`, claimUrl],
    ["without its padding", token(padded).replace(/=+$/, ""), padded],
    ["in the standard alphabet", token(withSymbols), "https://bridge.example/simplefin/claim/~~~?q=???%3E%3E%3E"],
    ["of a capital HTTPS address", token("HTTPS://Bridge.Example/claim/x"), "https://bridge.example/claim/x"],
  ])("is read %s", (_, pasted, claim) => {
    expect(decodeSetupToken(pasted)).toBe(claim);
  });

  it("of the test holds the symbols in which the two alphabets differ", () => {
    expect(token(withSymbols)).toMatch(/\+.*\/|\/.*\+/);
  });

  const notAToken = "That doesn’t look like a SimpleFIN token. Copy the whole token from SimpleFIN Bridge and paste it again.";
  it.each([
    ["in the URL-safe alphabet", token(withSymbols).replace(/\+/g, "-").replace(/\//g, "_"), notAToken],
    ["that is no base64", "this is not a token!", notAToken],
    ["of a text that is no address", token("just some words"), notAToken],
    ["of bytes that are not UTF-8", Buffer.from([0x68, 0x74, 0xff, 0xfe]).toString("base64"), notAToken],
    ["empty", "  \n ", notAToken],
    ["of an http address", token("http://bridge.example/simplefin/claim/x"), "SimpleFIN tokens must point to an https:// address."],
  ])("is refused %s", (_, pasted, message) => {
    expect(() => decodeSetupToken(pasted)).toThrow(new BankSyncError(message));
  });
});

describe("claiming a setup token", () => {
  const neverAsked = async () => expect.fail("the user was asked");

  it("posts once without headers and keeps the Access URL as answered, trimmed", async () => {
    const { http, requests } = fakeBridge({ claim: { status: 200, body: `\n ${accessUrl} \r\n` } });
    const store = memoryStore();
    await claimSimplefinToken(http, store, token(claimUrl), neverAsked);
    expect(requests).toEqual([{ method: "POST", url: claimUrl, headers: {} }]);
    expect([await store.where(), await store.get()]).toEqual(["keychain", accessUrl]);
  });

  it.each([
    [
      "403",
      { status: 403, body: "Forbidden" },
      "This SimpleFIN token was already used or doesn’t exist. If you didn’t use it yourself, someone else may have: disable it in SimpleFIN Bridge and create a new one.",
    ],
    ["500", { status: 500, body: claimUrl }, "SimpleFIN claim failed (HTTP 500). Create a new token and try again."],
    ["200 without an address", { status: 200, body: "<html>sign in</html>" }, "SimpleFIN returned something that isn’t an Access URL."],
    ["an http Access URL", { status: 200, body: "http://u:p@bridge.example/b" }, "SimpleFIN returned an Access URL without https credentials."],
    ["an Access URL without a user", { status: 200, body: "https://bridge.example/b" }, "SimpleFIN returned an Access URL without https credentials."],
    ["a broken connection", { reject: "network error: https://bridge.example: Connection Failed" }, "network error: https://bridge.example: Connection Failed"],
  ] as const)("keeps nothing when the claim answers %s, and names neither token nor claim address", async (_, claim, message) => {
    const store = memoryStore();
    const failure = await failureOf(claimSimplefinToken(fakeBridge({ claim }).http, store, token(claimUrl), neverAsked));
    expect(failure instanceof Error ? failure.message : failure).toBe(message);
    expect(await store.where()).toBeNull();
    for (const secret of [token(claimUrl), "0d2ea3c3", "/simplefin/claim"]) expect(JSON.stringify(String(failure))).not.toContain(secret);
  });

  it("asks before keeping the Access URL in the data file when the keychain refuses it", async () => {
    const reasons: string[] = [];
    const choose = (yes: boolean) => async (reason: string) => {
      reasons.push(reason);
      return yes;
    };
    const claim = { status: 200, body: accessUrl };
    const refused = memoryStore("Couldn't access platform secure storage: no login keyring");
    const failure = await failureOf(claimSimplefinToken(fakeBridge({ claim }).http, refused, token(claimUrl), choose(false)));
    expect(failure).toEqual(
      new BankSyncError("Not connected: the access key was not stored anywhere, and the setup token is used up. Create a new token in SimpleFIN Bridge to connect."),
    );
    expect(await refused.where()).toBeNull();

    await claimSimplefinToken(fakeBridge({ claim }).http, refused, token(claimUrl), choose(true));
    expect([await refused.where(), await refused.get()]).toEqual(["file", accessUrl]);
    expect(reasons).toEqual(["Couldn't access platform secure storage: no login keyring", "Couldn't access platform secure storage: no login keyring"]);
  });
});

const sqlJs = initSqlJs();
const emptyBooks = async () => openDb(browserDriver(new (await sqlJs).Database()));
const connected = async (value = accessUrl) => {
  const store = memoryStore();
  await store.set(value);
  return store;
};
const noAccounts = () => json({ errlist: [], accounts: [] });

describe("downloading from SimpleFIN", () => {
  it("sends the credentials only in a Basic header, to the Access URL without them and without its last slash", async () => {
    const { http, requests } = fakeBridge({ info: json({ versions: ["1.0", "2.0"] }), accounts: noAccounts });
    await fetchBankSync(await emptyBooks(), http, await connected(), 1_700_000_000);
    expect(requests).toEqual([
      { method: "GET", url: "https://bridge.example/simplefin/bridge/info", headers: { Accept: "application/json" } },
      {
        method: "GET",
        url: "https://bridge.example/simplefin/bridge/accounts?version=2&start-date=1692224000",
        headers: { Authorization: `Basic ${Buffer.from("us@er:p:ss").toString("base64")}`, Accept: "application/json" },
      },
    ]);
  });

  it.each([
    ["lists only 1.0", json({ versions: ["1.0"] })],
    ["answers 500", json({ versions: ["2.0"] }, 500)],
    ["answers no JSON", { status: 200, body: "<html>" }],
    ["answers JSON without versions", json(["2.0"])],
    ["cannot be reached", { reject: "network error: https://bridge.example: Dns Failed" }],
  ] as const)("asks for no version when the probe %s", async (_, info) => {
    const { http, requests } = fakeBridge({ info, accounts: noAccounts });
    await fetchBankSync(await emptyBooks(), http, await connected(), 1_700_000_000);
    expect(requests[1].url).toBe("https://bridge.example/simplefin/bridge/accounts?start-date=1692224000");
  });

  it("asks from 90 days back at first, then from 10 days before the last sync, the same until a commit moves it", async () => {
    const db = await emptyBooks();
    const { http, requests } = fakeBridge({ info: json({ versions: ["2.0"] }), accounts: noAccounts });
    const store = await connected();
    const startDates = () => requests.filter((r) => r.url.includes("/accounts")).map((r) => new URL(r.url).searchParams.get("start-date"));
    const first = await fetchBankSync(db, http, store, 1_700_000_000);
    await fetchBankSync(db, http, store, 1_700_003_600);
    expect(startDates()).toEqual(["1692224000", "1692227600"]);
    expect(first.downloadedAt).toBe(1_700_000_000);
    await setLastBankSync(db, 1_700_000_000);
    await fetchBankSync(db, http, store, 1_700_900_000);
    await fetchBankSync(db, http, store, 1_701_000_000);
    expect(startDates().slice(2)).toEqual(["1699136000", "1699136000"]);
    expect(await lastBankSync(db)).toBe(1_700_000_000);
  });

  it.each([
    [
      "403",
      json("Forbidden", 403),
      "SimpleFIN refused access (403): the connection was revoked or its credentials changed. Disconnect and connect again with a new token.",
    ],
    ["402", json("Payment Required", 402), "SimpleFIN says payment is required (402): check your SimpleFIN Bridge subscription."],
    ["503", json({ accounts: [] }, 503), "SimpleFIN request failed (HTTP 503)."],
    ["no JSON", { status: 200, body: "<html>" }, "SimpleFIN returned an unreadable response."],
    ["JSON that is no object", json(null), "SimpleFIN returned an unreadable response."],
    ["a broken connection", { reject: "network error: https://bridge.example: Connection Failed" }, "network error: https://bridge.example: Connection Failed"],
  ] as const)("fails with the service's meaning on %s, naming no credential", async (_, answer, message) => {
    const { http } = fakeBridge({ info: json({ versions: ["2.0"] }), accounts: () => answer });
    const failure = await failureOf(fetchBankSync(await emptyBooks(), http, await connected(), 1_700_000_000));
    expect(failure instanceof Error ? failure.message : failure).toBe(message);
    expect(String(failure)).not.toContain(password);
  });

  it.each([
    ["no Access URL", memoryStore(), "Not connected to SimpleFIN yet."],
    ["an unreadable Access URL", "https://us:%zz@bridge.example/b", "The stored SimpleFIN Access URL can’t be read. Disconnect and connect again with a new token."],
  ])("asks nothing with %s", async (_, kept, message) => {
    const { http, requests } = fakeBridge({});
    const store = typeof kept === "string" ? await connected(kept) : kept;
    await expect(fetchBankSync(await emptyBooks(), http, store)).rejects.toThrow(new BankSyncError(message));
    expect(requests).toEqual([]);
  });
});

// The road of a download through the preview into the books, as the import view takes it: one
// change labelled "Bank sync" that records the download's own time.
const now = 1_717_200_000;
const dayBefore = (days: number) => now - days * 86400;
const isoDay = (seconds: number) => new Date(seconds * 1000).toISOString().slice(0, 10);

function bankWithHistory() {
  const txns = [
    { id: "a", posted: dayBefore(40), amount: "-10.00", payee: "Old" },
    { id: "b", posted: dayBefore(12), amount: "-4.99", payee: "Coffee" },
    { id: "c", posted: dayBefore(5), amount: "2500.00", description: "PAYROLL" },
    { id: "p", posted: 0, transacted_at: dayBefore(1), amount: "-15.00", payee: "Pending", pending: true },
  ];
  return (url: URL): Reply => {
    const start = Number(url.searchParams.get("start-date"));
    const since = txns.filter((t) => t.pending || t.posted >= start);
    return json({
      accounts: [
        { id: "chk", name: "Checking", conn_id: "c1", currency: "USD", balance: "1000.00", "balance-date": now, transactions: since },
        { id: "yen", name: "Yen", conn_id: "c1", currency: "JPY", balance: "5000", "balance-date": now, transactions: [{ id: "y", posted: dayBefore(2), amount: "5000" }] },
      ],
      connections: [{ conn_id: "c1", name: "Bank" }],
    });
  };
}

async function commitDownload(db: Db, parsed: ParsedImport) {
  const preview = await previewImport(db, parsed, await matchImportAccounts(db, parsed));
  return db.tx(async (t) => {
    const counts = await commitImportPreview(t, preview);
    await recordBankSync(t, parsed);
    return counts;
  }, "Bank sync");
}

describe("a download that gives the books nothing to keep", () => {
  const miles = "https://www.example.com/flight-miles";
  const rewards = {
    id: "miles", name: "Miles", conn_id: "c1", currency: miles, balance: "15000", "balance-date": now,
    transactions: [{ id: "m1", posted: dayBefore(2), amount: "500" }],
  };

  const leftOut = (name: string) => `${name}: left out: its currency ${miles} is not money (points or miles, say), and the books keep money only.`;
  it.each([
    ["no accounts list", { errlist: [{ code: "con.auth", message: "Sign in again" }] }, ["Sign in again"], "SimpleFIN Bridge sent no accounts to import."],
    ["only an account in miles", { accounts: [rewards] }, [leftOut("Miles")], `the one account SimpleFIN Bridge sent was left out. ${leftOut("Miles")}`],
    [
      "two accounts in miles",
      { accounts: [rewards, { ...rewards, id: "points", name: "Points" }] },
      [leftOut("Miles"), leftOut("Points")],
      `all 2 accounts SimpleFIN Bridge sent were left out. ${leftOut("Miles")} ${leftOut("Points")}`,
    ],
  ])("says why there is nothing to import when the bank sent %s", async (_, answer, warnings, why) => {
    const db = await emptyBooks();
    const parsed = await fetchBankSync(db, fakeBridge({ accounts: () => json(answer) }).http, await connected(), now);
    expect(parsed.warnings).toEqual(warnings);
    expect(nothingNew(await previewImport(db, parsed, []))).toBe(`Nothing to import: ${why}`);
  });

  it("leaves an account in miles that an earlier download booked as dollars alone, and names it", async () => {
    const db = await emptyBooks();
    const booked = await createAccount(db, { name: "Bank – Miles", type: "checking", externalId: "sfin:c1:miles" });
    await saveTransaction(db, { accountId: booked, date: isoDay(dayBefore(9)), splits: [{ amount: 50000 }] });
    const parsed = await fetchBankSync(db, fakeBridge({ accounts: () => json({ accounts: [rewards] }) }).http, await connected(), now);
    expect(parsed.accounts).toEqual([]);
    expect(parsed.warnings[0]).toMatch(/ The account “Bank – Miles” that an earlier download made for it counts its balance as money: delete it to take it out of your totals\.$/);
    expect(await db.query("SELECT name, currency, balance_cached AS balance FROM accounts")).toEqual([{ name: "Bank – Miles", currency: "USD", balance: 50000 }]);
  });
});

describe.each(driverFactories)("a bank sync into the books on the $name road", ({ open }) => {
  it("imports once, skips what it already has, and undoes to the previous last sync", async () => {
    const db = await openDb(await open());
    await installUndo(db);
    const { http } = fakeBridge({ info: json({ versions: ["2.0"] }), accounts: bankWithHistory() });
    const store = await connected();
    const entries = () => db.query("SELECT a.name, a.currency, t.amount FROM transactions t JOIN accounts a ON a.id = t.account_id ORDER BY t.id");

    const first = await fetchBankSync(db, http, store, dayBefore(3));
    expect(await commitDownload(db, first)).toMatchObject({ accountsCreated: 2, transactions: 4 });
    expect(await lastBankSync(db)).toBe(dayBefore(3));
    const afterFirst = await entries();
    expect(afterFirst).toEqual([
      { name: "Bank – Checking", currency: "USD", amount: -1000 },
      { name: "Bank – Checking", currency: "USD", amount: -499 },
      { name: "Bank – Checking", currency: "USD", amount: 250000 },
      { name: "Bank – Yen", currency: "JPY", amount: 5000 },
    ]);

    // Ten days of overlap: b, c and y come again and are skipped as the bank's own ids.
    const second = await fetchBankSync(db, http, store, now);
    expect(second.accounts[0].txns.map((t) => t.fitid)).toEqual(["sfin:b", "sfin:c"]);
    expect(await commitDownload(db, second)).toMatchObject({ accountsCreated: 0, transactions: 0, skipped: 3 });
    expect(await entries()).toEqual(afterFirst);
    expect(await lastBankSync(db)).toBe(now);

    expect(await undoLabel(db)).toBe("Bank sync");
    await undoLast(db);
    expect([await entries(), await lastBankSync(db)]).toEqual([afterFirst, dayBefore(3)]);
    await undoLast(db);
    expect([await entries(), await lastBankSync(db)]).toEqual([[], null]);
    expect(await db.query("SELECT name FROM accounts")).toEqual([]);
  });
});
