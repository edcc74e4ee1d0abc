// The bills page's data, loaded again after every change: the schedules and the suggestions.

import { detectRecurring } from "../../detectRecurring";
import { listRecurring } from "../../recurring";
import { useApp } from "../../../app/appContext";
import { useAsync } from "../../../app/useAsync";

export function useBillsData() {
  const { db, version } = useApp()!;
  return useAsync(async () => ({ list: await listRecurring(db), suggest: await detectRecurring(db) }), [db, version]);
}
