// The bills page's data, loaded again after every change: the schedules and the suggestions (kept
// while what they are read from is unchanged).

import { keptSuggestions } from "../../keptSuggestions";
import { listRecurring } from "../../recurring";
import { useApp } from "../../../kit/appContext";
import { useAsync } from "../../../kit/useAsync";

export function useBillsData() {
  const { db, version } = useApp()!;
  return useAsync(async () => {
    const [list, suggest] = await Promise.all([listRecurring(db), keptSuggestions(db)]);
    return { list, suggest };
  }, [db, version]);
}
