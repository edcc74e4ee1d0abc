// The currency picker: the current code first, then every common code that differs from it. It
// shows `value` until the owner passes a new one, so a refused change does not stay on screen.

import { commonCurrencies } from "../core/currencies";

interface CurrencySelectProps {
  value: string;
  onChange: (code: string) => void;
  label?: string;
}

export function CurrencySelect({ value, onChange, label }: CurrencySelectProps) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(e) => {
        const code = e.currentTarget.value;
        e.currentTarget.value = value;
        onChange(code);
      }}
    >
      {[value, ...commonCurrencies.filter((code) => code !== value)].map((code) => (
        <option key={code} value={code}>
          {code}
        </option>
      ))}
    </select>
  );
}
