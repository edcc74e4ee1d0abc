// The text of an import file from its bytes, read by the rule the host reads a QIF file by:
// UTF-16 after its byte-order mark; UTF-8 when the bytes are UTF-8, begin with its byte-order mark,
// or are UTF-8 but for a few bytes (fewer ill-formed sequences than well-formed multi-byte
// characters: a stray Windows byte pasted into one memo), each ill-formed sequence then replaced by
// U+FFFD and each line holding one named in a warning; otherwise the character set the file
// declares, else Windows-1252 (the code page of every bank file that is neither UTF-8 nor says what
// it is). NUL characters and direction controls are dropped: no field of a bank file holds one, and
// a control would turn a name around.

import { withoutDirectionControls } from "../core/directionControls";
import { quotedText } from "./importAmount";
import { declaredCharset } from "./declaredCharset";
import { keptWarnings, moreText } from "./importWarnings";
import type { ParsedImport } from "./parsedImport";

export interface ImportFileText {
  text: string;
  /** Why characters of the file may not read as it meant them, before any reader's warnings. */
  warnings: string[];
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const lossyUtf8 = new TextDecoder("utf-8");

/** The characters of bytes 0x80-0x9F in Windows-1252; its five unassigned bytes keep their own code point. */
const windows1252High =
  "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
  "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

// Code units per String.fromCharCode call: well below the engines' argument limits.
const chunk = 8192;

// Our own, not the engine's: Node's decoder of this name reads bytes 0x80-0x9F as Latin-1.
function windows1252(bytes: Uint8Array): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += chunk) {
    const units = Array.from(bytes.subarray(at, at + chunk), (b) => (b >= 0x80 && b < 0xa0 ? windows1252High.charCodeAt(b - 0x80) : b));
    text += String.fromCharCode(...units);
  }
  return text;
}

/** The reader of a character set the file names, null when the engine has none (or one that reads no 8-bit text). */
function charsetReader(label: string): ((bytes: Uint8Array) => string) | null {
  // OFX headers name Windows code pages by their number alone ("1251").
  for (const name of /^\d+$/.test(label) ? [`windows-${label}`, label] : [label]) {
    let encoding: string;
    try {
      encoding = new TextDecoder(name).encoding;
    } catch {
      continue;
    }
    if (encoding.startsWith("utf-16")) return null;
    // A file that says UTF-8 and is not reads as one that says nothing.
    if (encoding === "windows-1252" || encoding === "utf-8") return windows1252;
    const decoder = new TextDecoder(encoding);
    return (bytes) => decoder.decode(bytes);
  }
  return null;
}

/** Where the ill-formed sequences stand: the first kept lines (number and start) and how many lines more. */
interface Utf8Scan {
  multiByte: number;
  illFormed: number;
  lines: { line: number; start: number }[];
  moreLines: number;
}

/**
 * Counts as the engines' UTF-8 decoders read: each maximal ill-formed part is one sequence (one
 * U+FFFD). Lines end at LF, CR LF or a lone CR, as the readers end them.
 */
function scanUtf8(bytes: Uint8Array, kept: number): Utf8Scan {
  const scan: Utf8Scan = { multiByte: 0, illFormed: 0, lines: [], moreLines: 0 };
  let line = 1;
  let lineStart = 0;
  let lastBad = 0;
  const bad = () => {
    scan.illFormed++;
    if (line === lastBad) return;
    lastBad = line;
    if (scan.lines.length < kept) scan.lines.push({ line, start: lineStart });
    else scan.moreLines++;
  };
  const n = bytes.length;
  let i = 0;
  while (i < n) {
    const b = bytes[i];
    if (b < 0x80) {
      i++;
      if (b === 0x0a || (b === 0x0d && bytes[i] !== 0x0a)) {
        line++;
        lineStart = i;
      }
      continue;
    }
    let need = 0;
    let lo = 0x80;
    let hi = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) need = 1;
    else if (b >= 0xe0 && b <= 0xef) {
      need = 2;
      if (b === 0xe0) lo = 0xa0;
      if (b === 0xed) hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
      need = 3;
      if (b === 0xf0) lo = 0x90;
      if (b === 0xf4) hi = 0x8f;
    }
    let j = i + 1;
    let got = 0;
    while (got < need && j < n && bytes[j] >= lo && bytes[j] <= hi) {
      j++;
      got++;
      lo = 0x80;
      hi = 0xbf;
    }
    if (need > 0 && got === need) scan.multiByte++;
    else bad();
    // The byte that broke a sequence starts the next one.
    i = j;
  }
  return scan;
}

// Bytes of a line decoded for its warning: more than the quoted characters, however they are written.
const lineBytes = 400;

function lineText(bytes: Uint8Array, start: number): string {
  let end = start;
  const last = Math.min(bytes.length, start + lineBytes);
  while (end < last && bytes[end] !== 0x0a && bytes[end] !== 0x0d) end++;
  return lossyUtf8.decode(bytes.subarray(start, end));
}

function unreadableLines(bytes: Uint8Array, scan: Utf8Scan): string[] {
  const warnings = scan.lines.map(
    ({ line, start }) => `Line ${line}: bytes that are not UTF-8 replaced by \uFFFD in "${quotedText(lineText(bytes, start))}"`,
  );
  if (scan.moreLines > 0) warnings.push(moreText(scan.moreLines, "line with bytes that are not UTF-8", "lines with bytes that are not UTF-8"));
  return warnings;
}

const unreadableCharset = (label: string) =>
  `The file names its character set "${quotedText(label)}", which cannot be read here: it was read as Windows-1252`;

function decode(bytes: Uint8Array): ImportFileText {
  // The UTF-16 decoders drop the byte-order mark and put U+FFFD for a lone surrogate or odd byte.
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { text: new TextDecoder("utf-16le").decode(bytes), warnings: [] };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { text: new TextDecoder("utf-16be").decode(bytes), warnings: [] };
  try {
    return { text: utf8.decode(bytes), warnings: [] };
  } catch {
    // not UTF-8 throughout
  }
  const scan = scanUtf8(bytes, keptWarnings);
  // The mark says what the file is, however few characters beside it are well-formed.
  const marked = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  if (marked || scan.illFormed < scan.multiByte) return { text: lossyUtf8.decode(bytes), warnings: unreadableLines(bytes, scan) };
  const declared = declaredCharset(bytes);
  if (declared === null) return { text: windows1252(bytes), warnings: [] };
  const read = charsetReader(declared);
  return read ? { text: read(bytes), warnings: [] } : { text: windows1252(bytes), warnings: [unreadableCharset(declared)] };
}

export function decodeImportText(bytes: Uint8Array): ImportFileText {
  const { text, warnings } = decode(bytes);
  return { text: withoutDirectionControls(text.includes("\0") ? text.replaceAll("\0", "") : text), warnings };
}

/** The reading with the file's own warnings first. */
export function withFileWarnings(parsed: ParsedImport, warnings: readonly string[]): ParsedImport {
  return warnings.length === 0 ? parsed : { ...parsed, warnings: [...warnings, ...parsed.warnings] };
}
