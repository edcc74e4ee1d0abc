// The forecast of the chosen horizon and account, computed again whenever either or the data changes.

import { projectCashFlow } from "../../projectCashFlow";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

/** `accountId` 0 covers every open spending account. */
export function useForecast(days: number, accountId: number) {
  const { db, version } = useApp()!;
  return useAsync(() => projectCashFlow(db, { days, accountIds: accountId ? [accountId] : undefined }), [db, version, days, accountId]);
}
