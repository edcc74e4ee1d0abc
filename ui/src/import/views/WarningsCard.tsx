// What a reader could not use: the number of warnings, the first ten of them, the other kept ones
// behind a line that counts them (opened on request), and the lines that count the rest; the
// counts add up to the number at the top.

import { countText } from "../../kit/countText";
import { moreText, warningLines } from "../importWarnings";

const firstWarnings = 10;

export function WarningsCard({ warnings }: { warnings: readonly string[] }) {
  if (warnings.length === 0) return null;
  const { total, first, others, more } = warningLines(warnings, firstWarnings);
  const items = (lines: readonly string[]) => lines.map((w, i) => <li key={i}>{w}</li>);
  return (
    <div class="card warn">
      <b>{countText(total, "warning", "warnings")}</b>
      <ul class="warnings">
        {items(first)}
        {others.length > 0 && (
          <li class="kept">
            <details>
              <summary>{moreText(others.length, "warning", "warnings")}</summary>
              <ul class="warnings">{items(others)}</ul>
            </details>
          </li>
        )}
        {items(more)}
      </ul>
    </div>
  );
}
