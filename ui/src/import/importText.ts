// The text of an import file from its bytes, read as the host reads a QIF file: valid UTF-8 as
// UTF-8, anything else one character per byte, each byte its own code point (Latin-1). The
// browser's "latin1" decoder is Windows-1252, which turns 0x80-0x9F into other characters.

const utf8 = new TextDecoder("utf-8", { fatal: true });

// Code points per String.fromCharCode call: well below the engines' argument limits.
const chunk = 8192;

export function decodeImportText(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    let text = "";
    for (let at = 0; at < bytes.length; at += chunk) text += String.fromCharCode(...bytes.subarray(at, at + chunk));
    return text;
  }
}
