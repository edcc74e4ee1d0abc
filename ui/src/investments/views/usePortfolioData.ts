// The portfolio's lists, loaded again when the account or the data version changes: the holdings
// at the newest prices, the securities by id, one account's entries, and this year's realized gains.

import { localToday } from "../../core/dates";
import { useApp } from "../../app/appContext";
import { useAsync } from "../../app/useAsync";
import { type AccountGain, type Holding, loadHoldings, realizedGains } from "../holdings";
import { type InvTxnListRow, listInvestmentTxns } from "../investmentTxns";
import { listSecurities, type SecurityRow } from "../securities";

export interface PortfolioData {
  hold: Holding[];
  secs: Map<number, SecurityRow>;
  /** Newest first; none for all accounts. */
  txns: InvTxnListRow[];
  gains: AccountGain[];
  /** The calendar year of the realized gains. */
  year: string;
}

export function usePortfolioData(accountId: number | undefined): PortfolioData | undefined {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const year = localToday().slice(0, 4);
    const hold = await loadHoldings(db, accountId);
    const secs = new Map((await listSecurities(db)).map((s) => [s.id, s]));
    const txns = accountId === undefined ? [] : await listInvestmentTxns(db, accountId);
    const gains = await realizedGains(db, `${year}-01-01`, `${year}-12-31`, accountId);
    return { hold, secs, txns, gains, year };
  }, [db, accountId, version]);
}
