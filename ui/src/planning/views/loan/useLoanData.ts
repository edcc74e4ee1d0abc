// The loan page's data, loaded again after every change: the account's saved terms, its status
// as of today (none when the saved terms no longer give a schedule) and its bill. Nothing in the
// calculator.

import type { LoanTerms } from "../../amortize";
import { loanBills } from "../../loanBills";
import { loanStatus, type LoanStatus } from "../../loanStatus";
import { loadLoanTerms } from "../../loanTerms";
import type { Recurring } from "../../recurring";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

export interface LoanData {
  loan: LoanTerms | null;
  status: LoanStatus | null;
  /** The bill its payment is scheduled as, the earliest due when there are several. */
  bill: Recurring | null;
}

export function useLoanData(accountId: number | undefined): LoanData | undefined {
  const { db, version } = useApp()!;
  return useAsync<LoanData>(async () => {
    if (!accountId) return { loan: null, status: null, bill: null };
    return {
      loan: await loadLoanTerms(db, accountId),
      status: await loanStatus(db, accountId).catch(() => null),
      bill: (await loanBills(db, accountId))[0] ?? null,
    };
  }, [db, accountId, version]);
}
