// The holdings-matching dialog's data: the account's held positions, the statement typed against
// them (or the one given), and the differences, worked out again from the holdings read whenever
// the statement changes.

import { useMemo, useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { diffHoldings, type HoldingDiff, readHeldBook, type StatementPosition } from "../holdingsMatch";
import { blankStatement, heldPositions, statementPositions, statementProblem, type TypedStatement } from "./holdingsStatement";

export interface HoldingsMatch {
  /** The held positions; undefined while loading. */
  held: StatementPosition[] | undefined;
  typed: TypedStatement;
  setTyped: (change: (typed: TypedStatement) => TypedStatement) => void;
  /** Undefined until first worked out, and while typed shares are no number. */
  diffs: HoldingDiff[] | undefined;
  /** Why typed shares cannot be compared, or null. */
  problem: string | null;
}

export function useHoldingsMatch(accountId: number, target: readonly StatementPosition[] | undefined): HoldingsMatch {
  const { db, version } = useApp()!;
  const [typed, setTyped] = useState<TypedStatement>(blankStatement);
  const book = useAsync(() => readHeldBook(db, accountId), [db, accountId, version]);
  const held = useMemo(() => book && heldPositions(book.holdings, new Map(book.securities.map((s) => [s.id, s]))), [book]);
  const problem = target || !held ? null : statementProblem(held, typed);
  const positions = target ?? (held && statementPositions(held, typed));
  const diffs = problem === null && book && positions ? diffHoldings(book, positions) : undefined;
  return { held, typed, setTyped, diffs, problem };
}
