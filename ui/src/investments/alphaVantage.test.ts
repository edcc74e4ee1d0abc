import { describe, expect, it } from "vitest";
import { alphaVantageProvider, dailyHistory, quoteEndpoint, quoteUrl } from "./alphaVantage";
import { QuoteError } from "./quoteAnswers";
import type { HttpResponse } from "../platform/serviceHttp";

const key = "DEMOKEY42";

/** What the service answers for one symbol: an answer, or a text the transport rejects with. */
type Reply = HttpResponse | { reject: string };

const quote = (price: string, day = "2024-06-28") =>
  ({ status: 200, body: JSON.stringify({ "Global Quote": { "01. symbol": "X", "05. price": price, "07. latest trading day": day } }) }) as Reply;
const notice = (text: string, member = "Information"): Reply => ({ status: 200, body: JSON.stringify({ [member]: text }) });
const limitNotice = "Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day.";
const keyNotice = "the parameter apikey is invalid or missing. Please claim your free API key.";

/**
 * The service on a clock of its own: each answer takes 300 ms of that clock and the provider's
 * sleep moves it on, so spacing is measured without waiting.
 */
function fakeService(reply: (symbol: string) => Reply) {
  let now = 0;
  const requests: { symbol: string; url: string; headers: Record<string, string>; start: number; end: number }[] = [];
  const http = {
    async request(method: string, url: string, headers: Record<string, string>) {
      expect(method).toBe("GET");
      const symbol = new URL(url).searchParams.get("symbol")!;
      const start = now;
      now += 300;
      requests.push({ symbol, url, headers, start, end: now });
      const answer = reply(symbol);
      if ("reject" in answer) throw answer.reject;
      return answer;
    },
  };
  const sleep = async (ms: number) => {
    now += ms;
  };
  return { http, sleep, requests };
}

const symbols = (n: number) => Array.from({ length: n }, (_, i) => `S${String(i + 1).padStart(2, "0")}`);

async function run(names: readonly string[], reply: (symbol: string, index: number) => Reply) {
  const service = fakeService((symbol) => reply(symbol, names.indexOf(symbol)));
  const progress: [number, number][] = [];
  const batch = await alphaVantageProvider(service.http, `  ${key} `, { sleep: service.sleep }).latest(names, (done, total) => progress.push([done, total]));
  return { batch, progress, requests: service.requests };
}

describe("the Alpha Vantage provider", () => {
  it("asks 25 of 30 symbols, one at a time, 1200 ms after each answer, and names the rest", async () => {
    const { batch, progress, requests } = await run(symbols(30), () => quote("10.5"));
    expect(requests.map((r) => r.symbol)).toEqual(symbols(25));
    expect(requests[0].start).toBe(0);
    for (let i = 1; i < requests.length; i++) expect(requests[i].start - requests[i - 1].end).toBe(1200);
    expect(requests[0].url).toBe(`${quoteEndpoint}?function=GLOBAL_QUOTE&symbol=S01&apikey=${key}`);
    expect(requests[0].headers).toEqual({ Accept: "application/json" });
    expect(batch.quotes).toHaveLength(25);
    expect(batch.quotes[0]).toEqual({ symbol: "S01", date: "2024-06-28", price: 10.5 });
    expect(batch.stopped).toBe("Stopped after 25 requests (the free daily allowance). The rest: S26, S27, S28, S29, S30.");
    expect(progress.at(-1)).toEqual([25, 30]);
  });

  it.each([
    ["a limit notice", notice(limitNotice), `Alpha Vantage limit reached: ${limitNotice}`],
    ["a limit note", notice("API call frequency is 5 calls per minute.", "Note"), "Alpha Vantage limit reached: API call frequency is 5 calls per minute."],
    ["a key notice that also names the limit", notice(`${keyNotice} rate limit`), `Alpha Vantage rejected the API key: ${keyNotice} rate limit`],
    ["another notice", notice("<p>We are down for maintenance.</p>"), "Alpha Vantage: We are down for maintenance."],
    ["HTTP 503", { status: 503, body: "Service Unavailable" }, "Alpha Vantage answered HTTP 503. Try again later."],
    ["an answer that is no JSON", { status: 200, body: "<html>oops</html>" }, "Alpha Vantage returned an unreadable response."],
    ["JSON that is no object", { status: 200, body: "null" }, "Alpha Vantage returned an unreadable response."],
    ["an error message refusing the key", { status: 200, body: JSON.stringify({ "Error Message": keyNotice }) }, `Alpha Vantage rejected the API key: ${keyNotice}`],
  ])("stops at the third answer on %s and keeps the first two quotes", async (_, third, stopped) => {
    const { batch, requests } = await run(["AAA", "BBB", "CCC", "DDD"], (_symbol, i) => (i === 2 ? third : quote("1")));
    expect(requests.map((r) => r.symbol)).toEqual(["AAA", "BBB", "CCC"]);
    expect(batch.quotes.map((q) => q.symbol)).toEqual(["AAA", "BBB"]);
    expect(batch.failed).toEqual([]);
    expect(batch.stopped).toBe(stopped);
  });

  it("fails a symbol whose connection broke, names the address without the key, and asks the next 1200 ms later", async () => {
    const broken = "network error: https://www.alphavantage.co: Connection Failed: connection reset by peer";
    const { batch, requests } = await run(["AAA", "BBB", "CCC"], (_symbol, i) => (i === 1 ? { reject: broken } : quote("2")));
    expect(batch.failed).toEqual([{ symbol: "BBB", reason: broken }]);
    expect(batch.quotes.map((q) => q.symbol)).toEqual(["AAA", "CCC"]);
    expect(requests[2].start - requests[1].end).toBe(1200);
    expect(batch.stopped).toBeUndefined();
    expect(JSON.stringify(batch)).not.toContain(key);
  });

  it.each([
    ["an error message", { status: 200, body: JSON.stringify({ "Error Message": "Invalid API call. <a>Docs</a>" }) }, "Invalid API call. Docs"],
    ["an empty error message", { status: 200, body: JSON.stringify({ "Error Message": "" }) }, "error"],
    ["an empty quote", { status: 200, body: JSON.stringify({ "Global Quote": {} }) }, "no quote for this symbol"],
    ["a price of zero", quote("0.0000"), "no quote for this symbol"],
    ["a price that is no number", quote("n/a"), "no quote for this symbol (unreadable price “n/a”)"],
    ["a price with an exponent", quote("1e400"), "no quote for this symbol (unreadable price “1e400”)"],
    ["a price with a small exponent", quote("1e3"), "no quote for this symbol (unreadable price “1e3”)"],
    ["a price with a word after it", quote("185.2500 USD"), "no quote for this symbol (unreadable price “185.2500 USD”)"],
    ["a price too large for a number", quote("9".repeat(400)), `no quote for this symbol (unreadable price “${"9".repeat(300)}”)`],
    ["a price of Infinity", quote("Infinity"), "no quote for this symbol (unreadable price “Infinity”)"],
    ["a day that does not exist", quote("5", "2024-02-30"), "no quote for this symbol"],
    ["a day not written YYYY-MM-DD", quote("5", "06/28/2024"), "no quote for this symbol"],
    ["a day with a time", quote("5", "2024-06-28T16:00"), "no quote for this symbol"],
  ])("fails one symbol on %s and goes on", async (_, answer, reason) => {
    const { batch } = await run(["AAA", "BBB"], (symbol) => (symbol === "AAA" ? answer : quote("3")));
    expect(batch.failed).toEqual([{ symbol: "AAA", reason }]);
    expect(batch.quotes).toEqual([{ symbol: "BBB", date: "2024-06-28", price: 3 }]);
  });

  it("reads a price written as a plain decimal number", async () => {
    const { batch } = await run(["AAA", "BBB", "CCC"], (symbol) => quote({ AAA: " 185.2500 ", BBB: "+.5", CCC: "7." }[symbol]!));
    expect(batch.quotes.map((q) => q.price)).toEqual([185.25, 0.5, 7]);
  });

  it.each([
    [`  ${key}  `, true],
    ["abcde", false],
    ["a".repeat(65), false],
    ["a".repeat(64), true],
    ["DEMO-KEY42", false],
  ])("accepts the key %j: %s, and sends nothing to check it", (text, good) => {
    const service = fakeService(() => quote("1"));
    const create = () => alphaVantageProvider(service.http, text);
    if (good) expect(create().name).toBe("Alpha Vantage");
    else expect(create).toThrow(new QuoteError("That doesn’t look like an Alpha Vantage API key (letters and digits only)."));
    expect(service.requests).toEqual([]);
  });
});

describe("the daily history", () => {
  const day = (i: number) => new Date(Date.UTC(2024, 0, 1) + i * 86_400_000).toISOString().slice(0, 10);

  it("asks for the compact series and keeps the positive closes of real dates, oldest first", async () => {
    const series: Record<string, object> = { "2024-02-30": { "4. close": "9" } };
    for (let i = 99; i >= 0; i--) series[day(i)] = { "1. open": "1", "4. close": i === 10 || i === 50 ? "0.0000" : `${100 + i}.5` };
    const service = fakeService(() => ({ status: 200, body: JSON.stringify({ "Meta Data": {}, "Time Series (Daily)": series }) }));
    const quotes = await dailyHistory(service.http, ` ${key} `, " brk.b ");
    expect(service.requests[0].url).toBe(`${quoteEndpoint}?function=TIME_SERIES_DAILY&symbol=BRK.B&outputsize=compact&apikey=${key}`);
    expect(quotes).toHaveLength(98);
    expect(quotes[0]).toEqual({ symbol: "BRK.B", date: day(0), price: 100.5 });
    expect(quotes.at(-1)).toEqual({ symbol: "BRK.B", date: day(99), price: 199.5 });
    expect(quotes.map((q) => q.date)).toEqual([...quotes.map((q) => q.date)].sort());
  });

  it.each([
    ["an error message", { status: 200, body: JSON.stringify({ "Error Message": "Invalid API call." }) }, "Alpha Vantage has no daily history for ZZZZ."],
    ["an error message refusing the key", { status: 200, body: JSON.stringify({ "Error Message": keyNotice }) }, `Alpha Vantage rejected the API key: ${keyNotice}`],
    [
      "a close with an exponent",
      { status: 200, body: JSON.stringify({ "Time Series (Daily)": { "2024-06-27": { "4. close": "134.25" }, "2024-06-28": { "4. close": "1e400" } } }) },
      "Alpha Vantage sent an unreadable close for ZZZZ on 2024-06-28: “1e400”. Nothing was saved.",
    ],
    ["no series", { status: 200, body: JSON.stringify({ "Meta Data": {} }) }, "Alpha Vantage has no daily history for ZZZZ."],
    ["a limit notice", notice(limitNotice), `Alpha Vantage limit reached: ${limitNotice}`],
    ["HTTP 500", { status: 500, body: "" }, "Alpha Vantage answered HTTP 500. Try again later."],
  ])("fails on %s", async (_, answer, message) => {
    const service = fakeService(() => answer);
    await expect(dailyHistory(service.http, key, "zzzz")).rejects.toThrow(new QuoteError(message));
  });

  it("passes a transport failure on", async () => {
    const service = fakeService(() => ({ reject: "network error: https://www.alphavantage.co: Dns Failed" }));
    await expect(dailyHistory(service.http, key, "AAPL")).rejects.toBe("network error: https://www.alphavantage.co: Dns Failed");
  });
});

describe("quoteUrl", () => {
  it("encodes the parameters as a form query with the key last", () => {
    expect(quoteUrl([["function", "GLOBAL_QUOTE"], ["symbol", "^GSPC & co"]], key)).toBe(
      `${quoteEndpoint}?function=GLOBAL_QUOTE&symbol=%5EGSPC+%26+co&apikey=${key}`,
    );
  });
});
