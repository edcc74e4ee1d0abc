// The reports page's period: a preset, or either end typed in a field (any date the page reads; a
// text that is no date is kept as typed, and the page says what is wrong with the period).

import { useState } from "preact/hooks";
import { localToday } from "../../../core/dates";
import { presetOf, readPeriodEnd, reportPeriods } from "./reportPeriods";
import { keyName } from "../../../kit/keyName";
import { useTypingDone } from "../../../kit/useTypingDone";

interface ReportPeriodToolsProps {
  from: string;
  to: string;
  onPeriod: (from: string, to: string) => void;
}

export function ReportPeriodTools({ from, to, onPeriod }: ReportPeriodToolsProps) {
  const presets = reportPeriods(localToday());
  return (
    <>
      <select
        aria-label="Report period"
        value={presetOf(presets, from, to)}
        onChange={(e) => {
          const preset = presets.find((p) => p.label === e.currentTarget.value);
          if (preset) onPeriod(preset.from, preset.to);
        }}
      >
        <option value="">Custom</option>
        {presets.map((p) => (
          <option key={p.label} value={p.label}>
            {p.label}
          </option>
        ))}
      </select>
      <PeriodEndField label="From" value={from} onValue={(day) => onPeriod(day, to)} />
      <PeriodEndField label="To" value={to} onValue={(day) => onPeriod(from, day)} />
    </>
  );
}

/**
 * A period end, read when the typing is done (the field left or Enter pressed), never between keys.
 * What was typed belongs to the end it was typed over: once the period has another end (a preset
 * chosen, say), the field shows that end in the same frame as the page's heading does.
 */
function PeriodEndField({ label, value, onValue }: { label: string; value: string; onValue: (day: string) => void }) {
  const [typed, setTyped] = useState({ text: value, over: value });
  const text = typed.over === value ? typed.text : value;
  const done = useTypingDone((typedText) => onValue(readPeriodEnd(typedText)));
  return (
    <input
      ref={done}
      class="period-end"
      aria-label={label}
      value={text}
      onInput={(e) => setTyped({ text: e.currentTarget.value, over: value })}
      onKeyDown={(e) => keyName(e) === "Escape" && setTyped({ text: value, over: value })}
    />
  );
}
