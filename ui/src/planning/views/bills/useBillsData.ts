// The bills page's data, loaded again after every change: the schedules, which of them are bills of
// paid-off loans, and the suggestions (kept while what they are read from is unchanged).

import { keptSuggestions } from "../../keptSuggestions";
import { paidOffLoanBills } from "../../loanBills";
import { listRecurring } from "../../recurring";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

export function useBillsData() {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const [list, paidOff, suggest] = await Promise.all([listRecurring(db), paidOffLoanBills(db), keptSuggestions(db)]);
    return { list, paidOff, suggest };
  }, [db, version]);
}
