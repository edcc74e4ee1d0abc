// The register's data: the newest rows, or once the filter has rested the whole account's matches;
// the rows shown (narrowed in memory while a search is under way); and the cleared balance and
// transaction count. The newest rows and the figures are read once and then kept up to date with
// what each change touched (and kept while a filter is shown, so clearing it is at once); they are
// read afresh only after a change that is not described.

import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Db } from "../core/db";
import { nameKey } from "../core/nameKey";
import { clearedBalance, countTransactions } from "../core/reconcile";
import { registerRows, type RegisterRow } from "../core/register";
import { patchRegister, type RegisterFigures } from "../core/registerPatch";
import { searchRegister } from "../core/registerSearch";
import { errorMessage } from "../core/errorMessage";
import { useApp } from "../kit/appContext";
import { useAsync } from "../kit/useAsync";
import { useCategoryText } from "./categoryText";
import { filterOptions, rowShows } from "./registerFilter";

const registerLimit = 2500;
const searchDelayMs = 150;

export interface RegisterResult {
  /** The query the rows answer; empty for the newest rows. */
  query: string;
  rows: RegisterRow[];
  total: number;
  /** The search failed (the host stopped it, say): the rows are the newest, narrowed in memory. */
  stopped?: boolean;
}

export interface RegisterData {
  filter: string;
  setFilter: (text: string) => void;
  /** The key of the filter trimmed (core/nameKey), which every field's key is searched for. */
  wanted: string;
  /** Undefined until the first rows arrive. */
  result: RegisterResult | undefined;
  shown: RegisterRow[];
  /** True when a filter is set and the shown rows are the search's answer to it. */
  answers: boolean;
  figures: { cleared: number; count: number } | undefined;
}

/** The account's newest rows as of a version of the change log, with the figures once read at it. */
interface Newest {
  version: number;
  rows: RegisterRow[];
  figures?: RegisterFigures;
}

// Reads run in the queue's turn, between transactions: the file then holds exactly the changes
// the log has recorded, so what is read belongs to the log's current version.
function newestNow(db: Db, accountId: number, kept: Newest | null): Promise<Newest> {
  return db.betweenTransactions(async () => {
    const version = db.changes.version;
    if (kept) {
      const change = db.changes.since(kept.version);
      if (change !== "all" && change.size === 0) return { ...kept, version };
      const patched = await patchRegister(db, accountId, kept.rows, kept.figures, change, registerLimit);
      if (patched) return { version, ...patched };
    }
    return { version, rows: await registerRows(db, accountId, { limit: registerLimit }) };
  });
}

function figuresNow(db: Db, accountId: number): Promise<{ version: number; figures: RegisterFigures }> {
  return db.betweenTransactions(async () => ({
    version: db.changes.version,
    figures: await Promise.all([clearedBalance(db, accountId), countTransactions(db, accountId)]).then(([cleared, count]) => ({ cleared, count })),
  }));
}

export function useRegisterData(accountId: number, currency: string): RegisterData {
  const { db, version, catPath, acctName, notify } = useApp()!;
  const textOf = useCategoryText();
  const [filter, setFilter] = useState("");
  const [query, setQuery] = useState("");

  const wanted = nameKey(filter.trim());
  useEffect(() => {
    if (wanted === "") {
      setQuery("");
      return;
    }
    const timer = setTimeout(() => setQuery(wanted), searchDelayMs);
    return () => clearTimeout(timer);
  }, [wanted]);

  // The view is built afresh for another account, so what is kept belongs to this one.
  const kept = useRef<Newest | null>(null);
  const loaded = useAsync(async () => {
    const newest = await newestNow(db, accountId, kept.current);
    kept.current = newest;
    if (query === "") return { newest, result: { query, rows: newest.rows, total: 0 } };
    try {
      const found = await searchRegister(db, accountId, query, { ...filterOptions(query, catPath, acctName), currency });
      return { newest, result: { query, ...found } };
    } catch (failure) {
      notify(errorMessage(failure));
      return { newest, result: { query, rows: newest.rows, total: 0, stopped: true } };
    }
  }, [db, accountId, version, query], true);
  // A cleared filter shows the newest rows kept beside the search's answer at once: the answer
  // would otherwise stay under an empty filter until the reload that follows the clearing, which
  // waits its turn behind every read already queued.
  const result = useMemo<RegisterResult | undefined>(
    () => (loaded && wanted === "" && loaded.result.query !== "" ? { query: "", rows: loaded.newest.rows, total: 0 } : loaded?.result),
    [loaded, wanted],
  );

  // Read after the rows, so that they are drawn first; afterwards only moved by each change. Figures
  // read at another version than the rows' are shown but not kept for moving.
  const figures = useAsync(async () => {
    if (!loaded) return undefined;
    const { newest } = loaded;
    if (newest.figures) return newest.figures;
    const read = await figuresNow(db, accountId);
    if (read.version === newest.version) newest.figures = read.figures;
    return read.figures;
  }, [loaded]);

  const shown = useMemo(() => {
    if (!result) return [];
    if (wanted === "" || (result.query === wanted && !result.stopped)) return result.rows;
    return result.rows.filter((r) => rowShows(r, wanted, textOf, currency));
  }, [result, wanted, textOf, currency]);

  const answers = result !== undefined && wanted !== "" && result.query === wanted && !result.stopped;
  return { filter, setFilter, wanted, result, shown, answers, figures };
}
