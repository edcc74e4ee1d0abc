import { describe, expect, it } from "vitest";
import { allowanceWarning, downloadLabel, historyToast, keyPlaceLine, runLines } from "./quoteCardText";

describe("the online-quotes texts", () => {
  it("counts symbols on the button and warns above the daily allowance", () => {
    expect(downloadLabel(1)).toBe("Download latest quotes (1 symbol)");
    expect(downloadLabel(30)).toBe("Download latest quotes (30 symbols)");
    expect(allowanceWarning(25)).toBeNull();
    expect(allowanceWarning(30)).toBe("30 symbols is more than the free 25 requests a day: the first 25 are fetched, enter or import the rest.");
  });

  it("lists what a run saved, the failed symbols in asking order, then why it stopped", () => {
    expect(runLines({ saved: 1, unknown: [], failed: [], asked: 1 })).toEqual(["Saved 1 of 1 quote (Ctrl+Z undoes it)."]);
    // Nothing stored is no undo step: Ctrl+Z would undo the change before.
    expect(runLines({ saved: 0, unknown: [], failed: [{ symbol: "AAPL", reason: "error" }], asked: 1 })).toEqual(["Saved 0 of 1 quote.", "AAPL: error"]);
    expect(
      runLines({
        saved: 2,
        unknown: [],
        failed: [
          { symbol: "ZZZ", reason: "no quote for this symbol" },
          { symbol: "AAA", reason: "network error: https://www.alphavantage.co: Dns Failed" },
        ],
        stopped: "Alpha Vantage limit reached: 25 requests per day",
        asked: 30,
      }),
    ).toEqual([
      "Saved 2 of 30 quotes (Ctrl+Z undoes them).",
      "ZZZ: no quote for this symbol",
      "AAA: network error: https://www.alphavantage.co: Dns Failed",
      "Alpha Vantage limit reached: 25 requests per day",
    ]);
  });

  it("says where the key is kept, warning only of the data file in the desktop program", () => {
    expect(keyPlaceLine("keychain", true).warn).toBe(false);
    expect(keyPlaceLine("file", true)).toEqual({ text: "No system keychain was available, so the API key is stored in your data file (not encrypted).", warn: true });
    expect(keyPlaceLine("file", false)).toEqual({ text: "Browser mode: the key is stored in the in-memory data file.", warn: false });
  });

  it("names the closes of a history download, or that none came", () => {
    const close = (date: string) => ({ symbol: "AAPL", date, price: 1 });
    expect(historyToast("AAPL", [close("2024-02-01"), close("2024-06-28")])).toBe("Saved 2 daily closes for AAPL (2024-02-01 → 2024-06-28)");
    expect(historyToast("AAPL", [])).toBe("Alpha Vantage sent no daily closes for AAPL.");
  });
});
