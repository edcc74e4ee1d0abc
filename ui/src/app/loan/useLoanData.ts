// The loan page's data, loaded again after every change: the account's saved terms and its status
// as of today (none when the saved terms no longer give a schedule). Nothing in the calculator.

import type { LoanTerms } from "../../planning/amortize";
import { loanStatus, type LoanStatus } from "../../planning/loanStatus";
import { loadLoanTerms } from "../../planning/loanTerms";
import { useApp } from "../appContext";
import { useAsync } from "../useAsync";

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
