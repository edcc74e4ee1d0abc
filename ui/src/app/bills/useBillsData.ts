// The bills page's data, loaded again after every change: the schedules and the suggestions.

import { detectRecurring } from "../../planning/detectRecurring";
import { listRecurring } from "../../planning/recurring";
import { useApp } from "../appContext";
import { useAsync } from "../useAsync";

export function useBillsData() {
  const { db, version } = useApp()!;
  return useAsync(async () => ({ list: await listRecurring(db), suggest: await detectRecurring(db) }), [db, version]);
}
