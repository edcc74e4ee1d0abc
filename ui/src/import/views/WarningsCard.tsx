// What a reader could not use: the number of warnings and the first ten of them.

import { countText } from "../../app/countText";

const shownWarnings = 10;

export function WarningsCard({ warnings }: { warnings: readonly string[] }) {
  if (warnings.length === 0) return null;
  return (
    <div class="card warn">
      <b>{countText(warnings.length, "warning", "warnings")}</b>
      <ul class="warnings">
        {warnings.slice(0, shownWarnings).map((w, i) => (
          <li key={i}>{w}</li>
        ))}
      </ul>
    </div>
  );
}
