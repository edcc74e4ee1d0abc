// What the investment entry dialog loads: the known securities once when it opens, and the open lots
// of the typed security on the date typed (once its typing is done) while a sale or a shares-out is
// being entered.

import { localToday, parseTypedDate } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { openLots } from "../holdings";
import type { Lot } from "../lots";
import { listSecurities, type SecurityRow } from "../securities";
import { type InvestmentForm, knownSecurity } from "./investmentForm";

export interface InvestmentTxnData {
  /** Empty while loading. */
  secs: SecurityRow[];
  known: SecurityRow | undefined;
  lots: Lot[];
}

export function useInvestmentTxnData(accountId: number, form: InvestmentForm, lotsDate: string): InvestmentTxnData {
  const { db } = useApp()!;
  const secs = useAsync(() => listSecurities(db), [db]) ?? [];
  const known = knownSecurity(secs, form.symbol);
  const disposal = form.action === "sell" || form.action === "shrsout";
  const lots = useAsync(
    async () => (known && disposal ? openLots(db, accountId, known.id, parseTypedDate(lotsDate) ?? localToday()) : []),
    [db, accountId, known?.id, disposal, lotsDate],
  );
  return { secs, known, lots: known && disposal ? (lots ?? []) : [] };
}
