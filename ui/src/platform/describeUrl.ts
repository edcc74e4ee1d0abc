// How the page names a request's address in what it shows or logs: scheme, host and port only.
// A query can hold an API key, user information a password, and the path of a SimpleFIN claim
// address is itself the one-time token, so none of them is ever part of a text.

/** "https://host" or "https://host:port"; a text that is no address is not repeated. */
export function describeUrl(url: string): string {
  try {
    const parsed = new URL(url);
    return `${parsed.protocol}//${parsed.host}`;
  } catch {
    return "(an unreadable address)";
  }
}

/** The failure's text with every spelling of url in it replaced by its description. */
export function withoutUrl(text: string, url: string): string {
  const spellings = new Set([url]);
  try {
    spellings.add(new URL(url).href);
  } catch {
    // Only the text as given can appear.
  }
  let shown = text;
  for (const spelling of spellings) if (spelling) shown = shown.replaceAll(spelling, describeUrl(url));
  return shown;
}
