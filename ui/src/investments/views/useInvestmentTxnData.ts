// What the investment entry dialog loads: the known securities once when it opens, and the open lots
// of the typed security on the typed date while a sale or a shares-out is being entered.

import { localToday, parseDate } from "../../core/dates";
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

export function useInvestmentTxnData(accountId: number, form: InvestmentForm): InvestmentTxnData {
  const { db } = useApp()!;
  const secs = useAsync(() => listSecurities(db), [db]) ?? [];
  const known = knownSecurity(secs, form.symbol);
  const disposal = form.action === "sell" || form.action === "shrsout";
  const lots = useAsync(
    async () => (known && disposal ? openLots(db, accountId, known.id, parseDate(form.date) ?? localToday()) : []),
    [db, accountId, known?.id, disposal, form.date],
  );
  return { secs, known, lots: known && disposal ? (lots ?? []) : [] };
}
