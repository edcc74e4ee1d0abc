// The portfolio's lists, loaded again when the account or the data version changes: the holdings
// at the newest prices and this year's realized gains (from one replay of each account), and the
// securities by id; all read together.

import { localToday } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { type AccountGain, type Holding, holdingsAndGains } from "../holdings";
import { listSecurities, type SecurityRow } from "../securities";

export interface PortfolioData {
  hold: Holding[];
  secs: Map<number, SecurityRow>;
  gains: AccountGain[];
  /** The calendar year of the realized gains. */
  year: string;
}

export function usePortfolioData(accountId: number | undefined): PortfolioData | undefined {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const year = localToday().slice(0, 4);
    const [{ holdings, gains }, secs] = await Promise.all([holdingsAndGains(db, `${year}-01-01`, `${year}-12-31`, accountId), listSecurities(db)]);
    return { hold: holdings, secs: new Map(secs.map((s) => [s.id, s])), gains, year };
  }, [db, accountId, version]);
}
