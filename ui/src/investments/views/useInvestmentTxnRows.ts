// One account's entries for the portfolio's table, newest first: a first page with the rest of the
// portfolio, and a further page each time the end of the table scrolls into view, so that a long
// history opens as fast as a short one.

import { useEffect, useState } from "preact/hooks";
import type { Ref } from "preact";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { type InvTxnListRow, listInvestmentTxns } from "../investmentTxns";

const firstPage = 100;
const nextPage = 500;

export interface InvestmentTxnRows {
  rows: InvTxnListRow[] | undefined;
  /** The element after the table; when it comes into view the next page loads. */
  end: Ref<HTMLDivElement>;
}

/** None without an account. */
export function useInvestmentTxnRows(accountId: number | undefined): InvestmentTxnRows {
  const { db, version } = useApp()!;
  const [limit, setLimit] = useState(firstPage);
  const rows = useAsync(
    async () => (accountId === undefined ? [] : listInvestmentTxns(db, accountId, { limit })),
    [db, accountId, version, limit],
  );
  // The table is drawn only once the rest of the portfolio has loaded: watch the end from then on.
  const [end, setEnd] = useState<HTMLDivElement | null>(null);
  const more = rows !== undefined && rows.length >= limit;
  useEffect(() => {
    if (!more || !end) return;
    const watch = new IntersectionObserver((seen) => {
      if (seen.some((e) => e.isIntersecting)) setLimit((l) => l + nextPage);
    });
    watch.observe(end);
    return () => watch.disconnect();
  }, [more, limit, end]);
  return { rows, end: setEnd };
}
