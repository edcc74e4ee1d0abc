// The currency picker: the current code first, then every common code that differs from it. It
// shows `value` until the owner passes a new one, so a refused change does not stay on screen.

import { commonCurrencies } from "../core/currencies";

interface CurrencySelectProps {
  value: string;
  onChange: (code: string) => void;
  label?: string;
  disabled?: boolean;
}

export function CurrencySelect({ value, onChange, label, disabled }: CurrencySelectProps) {
  return (
    <select
      aria-label={label}
      disabled={disabled}
      value={value}
      onChange={(e) => {
        const select = e.currentTarget;
        const code = select.value;
        select.value = value;
        // WebKit fires a change only for an option index other than the one its last change left,
        // and the list puts the new code first: the next pick at that index would go unheard. Its
        // focus takes the index shown now as the last one.
        if (document.activeElement === select) {
          select.blur();
          select.focus();
        }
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
