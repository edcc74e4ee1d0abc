// Numbers written for people and for other programs' readers: digits and at most one point, never
// the exponent form that JavaScript picks for very small and very large numbers ("9.5e-7"). Numbers
// that other programs write are read in the same form only: "1e400" is no number, not 1 nor Infinity.

const decimalText = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

/** The number a text writes in plain decimal notation ("-4.99", "+.5", "7."); NaN for any other text and for one beyond a double's range. */
export function readPlainDecimal(text: string): number {
  const value = decimalText.test(text) ? Number(text) : NaN;
  return Number.isFinite(value) ? value : NaN;
}

/** The number in plain decimal notation, reading back to the same number. */
export function plainDecimal(value: number): string {
  const text = String(value);
  const exponent = /^(-?)(\d+)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!exponent) return text;
  const [, sign, whole, fraction = "", power] = exponent;
  const digits = whole + fraction;
  const point = whole.length + Number(power);
  if (point <= 0) return `${sign}0.${"0".repeat(-point)}${digits}`;
  if (point >= digits.length) return sign + digits + "0".repeat(point - digits.length);
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}
