// "Download 100 days": the latest daily closes of the selected security from Alpha Vantage, stored
// for that security whatever its symbol's case, as one change "Download price history".

import { useApp } from "../../kit/appContext";
import { httpClient } from "../../platform/bridge";
import { errorMessage } from "../../core/errorMessage";
import { useSingleFlight } from "../../kit/singleFlight";
import { dailyHistory } from "../alphaVantage";
import type { PriceQuote } from "../priceCsv";
import { importPrices } from "../priceStore";
import type { SecretStore } from "../../platform/secretStore";
import type { SecurityRow } from "../securities";
import { historyToast } from "./quoteCardText";

export function useDailyHistoryDownload(security: SecurityRow | undefined, store: SecretStore | undefined): () => Promise<void> {
  const { act, notify } = useApp()!;
  return useSingleFlight(async () => {
    const symbol = security?.symbol?.trim().toUpperCase() ?? "";
    let closes: PriceQuote[];
    try {
      const apiKey = await store?.get();
      if (!apiKey || !symbol) throw new Error("Save an Alpha Vantage key and give the security a symbol first");
      closes = await dailyHistory(httpClient, apiKey, symbol);
    } catch (failure) {
      notify(errorMessage(failure));
      return;
    }
    if (closes.length > 0 && !(await act((t) => importPrices(t, closes, { [symbol]: security!.id }), "Download price history"))) return;
    notify(historyToast(symbol, closes));
  });
}
