// Text to and from standard base64 over its UTF-8 bytes (the browser's btoa and atob take and give
// one character per byte).

export function base64OfText(text: string): string {
  let bytes = "";
  for (const byte of new TextEncoder().encode(text)) bytes += String.fromCharCode(byte);
  return btoa(bytes);
}

/** The text of standard base64 (padding optional); throws for another alphabet or bytes that are not UTF-8. */
export function textOfBase64(encoded: string): string {
  const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}
