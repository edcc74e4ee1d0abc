// An imported account's share balances against those the file's statement gave; differences open
// the holdings-matching dialog with the statement's positions.

import { useState } from "preact/hooks";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { compareHoldings } from "../../investments/holdingsMatch";
import { MatchHoldingsDialog } from "../../investments/views/MatchHoldingsDialog";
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
        <p class="ok">✓ Share balances match the file ({target.length} securities).</p>
      ) : (
        <>
          <p>
            {diffs.length} securit{diffs.length > 1 ? "ies differ" : "y differs"} from the share balances in the file (often because the download did
            not go back far enough).
          </p>
          <button onClick={() => setMatching(true)}>Review and match holdings…</button>
        </>
      )}
      {matching && <MatchHoldingsDialog accountId={accountId} target={target} onClose={() => setMatching(false)} />}
    </div>
  );
}
