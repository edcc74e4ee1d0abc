// The text of an import file from its bytes, read as the host reads a QIF file: UTF-16 after its
// byte-order mark, valid UTF-8 as UTF-8, anything else as Windows-1252 (the code page of every
// bank file that is not UTF-8). NUL characters are dropped: no field of a bank file holds one.

const utf8 = new TextDecoder("utf-8", { fatal: true });

/** The characters of bytes 0x80-0x9F in Windows-1252; its five unassigned bytes keep their own code point. */
const windows1252High =
  "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
  "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

// Code units per String.fromCharCode call: well below the engines' argument limits.
const chunk = 8192;

function windows1252(bytes: Uint8Array): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += chunk) {
    const units = Array.from(bytes.subarray(at, at + chunk), (b) => (b >= 0x80 && b < 0xa0 ? windows1252High.charCodeAt(b - 0x80) : b));
    text += String.fromCharCode(...units);
  }
  return text;
}

function decode(bytes: Uint8Array): string {
  // The UTF-16 decoders drop the byte-order mark and put U+FFFD for a lone surrogate or odd byte.
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  try {
    return utf8.decode(bytes);
  } catch {
    return windows1252(bytes);
  }
}

export function decodeImportText(bytes: Uint8Array): string {
  const text = decode(bytes);
  return text.includes("\0") ? text.replaceAll("\0", "") : text;
}
