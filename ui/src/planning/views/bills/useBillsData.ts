// The bills page's data, loaded again after every change: the schedules and the suggestions.

import { detectRecurring } from "../../detectRecurring";
import { listRecurring } from "../../recurring";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

export function useBillsData() {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const [list, suggest] = await Promise.all([listRecurring(db), detectRecurring(db)]);
    return { list, suggest };
  }, [db, version]);
}
