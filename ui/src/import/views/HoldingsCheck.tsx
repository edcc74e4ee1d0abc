// An imported account's share balances against those the file's statement gave; differences open
// the holdings-matching dialog with the statement's positions.

import { useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { compareHoldings } from "../../investments/holdingsMatch";
import { MatchHoldingsDialog } from "../../investments/views/MatchHoldingsDialog";
import { holdingsDifferText, holdingsMatchText } from "../importScreenTexts";
import type { StatementHolding } from "../parsedImport";

interface HoldingsCheckProps {
  accountId: number;
  target: readonly StatementHolding[];
  name: string;
}

export function HoldingsCheck({ accountId, target, name }: HoldingsCheckProps) {
  const { db, version } = useApp()!;
  const [matching, setMatching] = useState(false);
  const diffs = useAsync(() => compareHoldings(db, accountId, target), [db, accountId, version]);
  if (!diffs) return null;
  return (
    <div class="card check">
      <h3>{name}: holdings check</h3>
      {diffs.length === 0 ? (
        <p class="ok">{holdingsMatchText(target.length)}</p>
      ) : (
        <>
          <p>{holdingsDifferText(diffs.length)}</p>
          <button onClick={() => setMatching(true)}>Review and match holdings…</button>
        </>
      )}
      {matching && <MatchHoldingsDialog accountId={accountId} target={target} onClose={() => setMatching(false)} />}
    </div>
  );
}
