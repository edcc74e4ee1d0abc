// For a page that shows the result of a change just made (an import): whether that change has since
// been undone, so the page stops describing it as done.

import { isUndone, newestChange } from "../core/changeUndone";
import { useApp } from "./appContext";
import { useAsync } from "./useAsync";

export function useNewestChangeUndone(): boolean {
  const { db, version } = useApp()!;
  const change = useAsync(() => newestChange(db), [db]);
  return useAsync(async () => (change ? isUndone(db, change) : false), [db, version, change]) ?? false;
}
