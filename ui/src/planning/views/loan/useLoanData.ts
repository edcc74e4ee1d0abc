// The loan page's data, loaded again after every change: the account's saved terms and its status
// as of today (none when the saved terms no longer give a schedule). Nothing in the calculator.

import type { LoanTerms } from "../../amortize";
import { loanStatus, type LoanStatus } from "../../loanStatus";
import { loadLoanTerms } from "../../loanTerms";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

export interface LoanData {
  loan: LoanTerms | null;
  status: LoanStatus | null;
}

export function useLoanData(accountId: number | undefined): LoanData | undefined {
  const { db, version } = useApp()!;
  return useAsync<LoanData>(async () => {
    if (!accountId) return { loan: null, status: null };
    return { loan: await loadLoanTerms(db, accountId), status: await loanStatus(db, accountId).catch(() => null) };
  }, [db, accountId, version]);
}
