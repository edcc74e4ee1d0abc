// The holdings-matching dialog's data: the account's held positions, the statement typed against
// them (or the one given), and the differences, worked out again from the holdings read whenever
// the statement changes.

import { useMemo, useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { diffHoldings, type HoldingDiff, readHeldBook, type StatementPosition } from "../holdingsMatch";
import { blankStatement, heldPositions, statementPositions, type TypedStatement } from "./holdingsStatement";

export interface HoldingsMatch {
  /** The held positions; undefined while loading. */
  held: StatementPosition[] | undefined;
  typed: TypedStatement;
  setTyped: (change: (typed: TypedStatement) => TypedStatement) => void;
  /** Undefined until first worked out. */
  diffs: HoldingDiff[] | undefined;
}

export function useHoldingsMatch(accountId: number, target: readonly StatementPosition[] | undefined): HoldingsMatch {
  const { db, version } = useApp()!;
  const [typed, setTyped] = useState<TypedStatement>(blankStatement);
  const book = useAsync(() => readHeldBook(db, accountId), [db, accountId, version]);
  const held = useMemo(() => book && heldPositions(book.holdings, new Map(book.securities.map((s) => [s.id, s]))), [book]);
  const positions = target ?? (held && statementPositions(held, typed));
  const diffs = book && positions && diffHoldings(book, positions);
  return { held, typed, setTyped, diffs };
}
