// What a reader could not use: the number of warnings, the first ten of them and the lines that
// count the rest.

import { countText } from "../../kit/countText";
import { moreWarnings, warningCount } from "../importWarnings";

const shownWarnings = 10;

export function WarningsCard({ warnings }: { warnings: readonly string[] }) {
  if (warnings.length === 0) return null;
  const more = moreWarnings(warnings);
  const shown = [...warnings.slice(0, Math.min(shownWarnings, warnings.length - more.length)), ...more];
  return (
    <div class="card warn">
      <b>{countText(warningCount(warnings), "warning", "warnings")}</b>
      <ul class="warnings">
        {shown.map((w, i) => (
          <li key={i}>{w}</li>
        ))}
      </ul>
    </div>
  );
}
