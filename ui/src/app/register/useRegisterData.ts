// The register's data: the newest rows, or once the filter has rested the whole account's matches;
// the rows shown (narrowed in memory while a search is under way); and the cleared balance and
// transaction count.

import { useEffect, useMemo, useState } from "preact/hooks";
import { formatAmount } from "../../core/money";
import { clearedBalance, countTransactions } from "../../core/reconcile";
import { registerRows, type RegisterRow } from "../../core/register";
import { searchRegister } from "../../core/registerSearch";
import { useApp } from "../appContext";
import { useAsync } from "../useAsync";
import { categoryCellText, investmentCellText, splitCellText, useCategoryText } from "./categoryText";

const registerLimit = 2500;
const searchDelayMs = 150;
// The search finds the words the Category cell shows.
const splitWord = splitCellText.toLowerCase();
const investmentWord = investmentCellText.toLowerCase();

export interface RegisterResult {
  /** The query the rows answer; empty for the newest rows. */
  query: string;
  rows: RegisterRow[];
  total: number;
}

export interface RegisterData {
  filter: string;
  setFilter: (text: string) => void;
  /** The filter trimmed and lower-cased. */
  wanted: string;
  /** Undefined until the first rows arrive. */
  result: RegisterResult | undefined;
  shown: RegisterRow[];
  /** True when a filter is set and the shown rows are the search's answer to it. */
  answers: boolean;
  figures: { cleared: number; count: number } | undefined;
}

export function useRegisterData(accountId: number, currency: string): RegisterData {
  const { db, version, catPath, acctName } = useApp()!;
  const textOf = useCategoryText();
  const [filter, setFilter] = useState("");
  const [query, setQuery] = useState("");

  const wanted = filter.trim().toLowerCase();
  useEffect(() => {
    if (wanted === "") {
      setQuery("");
      return;
    }
    const timer = setTimeout(() => setQuery(wanted), searchDelayMs);
    return () => clearTimeout(timer);
  }, [wanted]);

  const result = useAsync<RegisterResult>(async () => {
    if (query === "") return { query, rows: await registerRows(db, accountId, { limit: registerLimit }), total: 0 };
    const found = await searchRegister(db, accountId, query, {
      catIds: [...catPath].filter(([, path]) => path.toLowerCase().includes(query)).map(([id]) => id),
      acctIds: [...acctName].filter(([, name]) => `[${name}]`.toLowerCase().includes(query)).map(([id]) => id),
      splitWord: splitWord.includes(query),
      investmentWord: investmentWord.includes(query),
    });
    return { query, ...found };
  }, [db, accountId, version, query]);

  const figures = useAsync(
    async () => ({ cleared: await clearedBalance(db, accountId), count: await countTransactions(db, accountId) }),
    [db, accountId, version],
  );

  const shown = useMemo(() => {
    if (!result) return [];
    if (wanted === "" || result.query === wanted) return result.rows;
    return result.rows.filter((r) =>
      [r.payee, r.memo, r.tags, r.num, categoryCellText(r, textOf), formatAmount(Math.abs(r.amount), currency)].some((field) =>
        (field ?? "").toLowerCase().includes(wanted),
      ),
    );
  }, [result, wanted, textOf, currency]);

  const answers = result !== undefined && wanted !== "" && result.query === wanted;
  return { filter, setFilter, wanted, result, shown, answers, figures };
}
