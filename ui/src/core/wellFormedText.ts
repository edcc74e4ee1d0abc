// Texts the page writes are well-formed Unicode: half of a surrogate pair (a text cut inside an
// emoji) becomes U+FFFD. The browser's SQLite would store such a half as three broken bytes.

const pairOrHalf = /[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g;
const anyHalf = /[\uD800-\uDFFF]/;

export function wellFormedText(text: string): string {
  return anyHalf.test(text) ? text.replace(pairOrHalf, (found) => (found.length === 2 ? found : "\uFFFD")) : text;
}
