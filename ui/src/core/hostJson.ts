// The text of a command line for the host. JSON.stringify writes half of a surrogate pair as an
// escape ("\ud83d"), which the host refuses as no Unicode: one payee cut inside an emoji would fail
// a whole import. Each such half becomes U+FFFD, what the browser's SQLite stores for it too.

/** An escaped backslash, kept as it is, or the escape of a lone surrogate. */
const escapes = /\\(?:\\|u[dD][89a-fA-F][0-9a-fA-F]{2})/g;

export function hostJson(value: unknown): string {
  return JSON.stringify(value).replace(escapes, (escape) => (escape === "\\\\" ? escape : "\\ufffd"));
}
