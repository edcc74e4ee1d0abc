// The holdings-matching dialog's data: the account's held positions, the statement typed against
// them (or the one given), and the differences, worked out again whenever either changes.

import { useState } from "preact/hooks";
import { useApp } from "../../app/appContext";
import { useAsync } from "../../app/useAsync";
import { loadHoldings } from "../holdings";
import { compareHoldings, type HoldingDiff, type StatementPosition } from "../holdingsMatch";
import { listSecurities } from "../securities";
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
  const held = useAsync(async () => {
    const holdings = await loadHoldings(db, accountId);
    const secs = new Map((await listSecurities(db)).map((s) => [s.id, s]));
    return heldPositions(holdings, secs);
  }, [db, accountId, version]);
  const positions = target ?? (held && statementPositions(held, typed));
  const diffs = useAsync(
    async () => (positions ? compareHoldings(db, accountId, positions) : undefined),
    [db, accountId, version, JSON.stringify(positions)],
  );
  return { held, typed, setTyped, diffs };
}
