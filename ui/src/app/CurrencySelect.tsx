// The currency picker: the current code first, then every common code that differs from it.

import { commonCurrencies } from "../core/currencies";

interface CurrencySelectProps {
  value: string;
  onChange: (code: string) => void;
  label?: string;
}

export function CurrencySelect({ value, onChange, label }: CurrencySelectProps) {
  return (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.currentTarget.value)}>
      {[value, ...commonCurrencies.filter((code) => code !== value)].map((code) => (
        <option key={code} value={code}>
          {code}
        </option>
      ))}
    </select>
  );
}
