// The large QIF screen's word on what it leaves out, and where to import that instead.

import { leftOutLines } from "../stageLeftOut";
import type { StageSummary } from "../staging";

export function LeftOutCard({ summary }: { summary: StageSummary }) {
  const lines = leftOutLines(summary);
  if (lines.length === 0) return null;
  return (
    <div class="card warn left-out">
      <b>Not imported here</b>
      <p>This screen reads bank, card, cash, asset and liability accounts, but no investment records, so it leaves out:</p>
      <ul class="warnings">
        {lines.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      <p>
        To bring them in, import this file with “QIF, OFX, QFX or CSV file” on the Import page, which reads investment accounts, securities and
        prices: instead of this import, or after it (what this import wrote is then found as duplicates).
      </p>
    </div>
  );
}
