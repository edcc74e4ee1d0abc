// The character set an OFX file says it is written in: the CHARSET of its SGML header (with
// ENCODING:USASCII, the header's default; ENCODING:UTF-8 names UTF-8 whatever CHARSET says) or
// the encoding of its XML declaration. Only the file's head is looked at, read as ASCII.

// Header and declaration come before the first element; a longer head is no OFX header.
const headBytes = 4096;

/** The name the file gives its character set, as written; null when it names none. */
export function declaredCharset(bytes: Uint8Array): string | null {
  const head = String.fromCharCode(...bytes.subarray(0, headBytes)).split(/<OFX[\s>]/i)[0];
  const xml = /^\s*<\?xml\b[^>]*?\bencoding\s*=\s*["']([^"']+)["']/i.exec(head);
  if (xml) return xml[1].trim();
  if (!/^\s*OFXHEADER\s*:/i.test(head)) return null;
  const value = (key: string) => new RegExp(`^[ \\t]*${key}[ \\t]*:[ \\t]*(\\S*)`, "im").exec(head)?.[1] ?? "";
  const encoding = value("ENCODING");
  if (/^utf-?8$/i.test(encoding)) return "utf-8";
  if (encoding !== "" && !/^usascii$/i.test(encoding)) return encoding;
  const charset = value("CHARSET");
  return charset === "" || /^none$/i.test(charset) ? null : charset;
}
