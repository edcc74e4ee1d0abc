// What the investment entry dialog loads: the known securities once when it opens, and the open lots
// of the security the save will use on the date typed (once its typing is done) while a sale or a
// shares-out is being entered.

import { localToday, parseTypedDate } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { openLots } from "../holdings";
import type { Lot } from "../lots";
import { listSecurities, type SecurityRow } from "../securities";
import { formSecurityId, type InvestmentForm, knownSecurity } from "./investmentForm";

export interface InvestmentTxnData {
  /** Empty while loading. */
  secs: SecurityRow[];
  known: SecurityRow | undefined;
  lots: Lot[];
}

// One list while loading, so that what depends on the list does not run again at every drawing.
const noSecurities: SecurityRow[] = [];

export function useInvestmentTxnData(accountId: number, form: InvestmentForm, lotsDate: string): InvestmentTxnData {
  const { db } = useApp()!;
  const secs = useAsync(() => listSecurities(db), [db]) ?? noSecurities;
  const known = knownSecurity(secs, form.symbol);
  const disposal = form.action === "sell" || form.action === "shrsout";
  // The security the save will use: a new symbol typed with the name of one known only by its name is that one.
  const securityId = useAsync(async () => (disposal ? formSecurityId(db, form, secs) : null), [db, secs, disposal, form.symbol, form.name]) ?? null;
  const lots = useAsync(
    async () => (securityId !== null ? openLots(db, accountId, securityId, parseTypedDate(lotsDate) ?? localToday()) : []),
    [db, accountId, securityId, lotsDate],
  );
  return { secs, known, lots: securityId !== null && disposal ? (lots ?? []) : [] };
}
