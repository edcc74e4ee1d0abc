// The forecast of the chosen horizon and account, computed again whenever the data changes. Each
// answer is kept by the horizon and account it belongs to, so that the view never draws one
// horizon's figures under another's.

import { projectCashFlow } from "../../projectCashFlow";
import { useApp } from "../../../kit/appContext";
import { useKeptAsync } from "../../../kit/useKeptAsync";

/** `accountId` 0 covers every open spending account. */
export function useForecast(days: number, accountId: number) {
  const { db, version } = useApp()!;
  return useKeptAsync(() => projectCashFlow(db, { days, accountIds: accountId ? [accountId] : undefined }), [db, version], `${days}|${accountId}`);
}
