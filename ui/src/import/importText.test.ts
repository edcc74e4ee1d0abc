import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { decodeImportText } from "./importText";
import { ofxToParsedImport } from "./ofxReader";
import { qifToParsedImport } from "./qifReader";

const codePoints = (text: string) => [...text].map((c) => c.codePointAt(0));
const fixture = (name: string) => readFileSync(new URL(`../../../tests/fixtures/import/${name}`, import.meta.url));
const utf8 = (text: string) => new TextEncoder().encode(text);
const join = (...parts: (string | number[])[]) => Uint8Array.from(parts.flatMap((p) => (typeof p === "string" ? [...utf8(p)] : p)));

/** The text in a single-byte character set, by the engine's own table of it. */
function singleByte(label: string, text: string): number[] {
  const table = new TextDecoder(label).decode(Uint8Array.from({ length: 256 }, (_, b) => b));
  return [...text].map((c) => {
    const b = table.indexOf(c);
    if (b < 0) throw new Error(`${c} is not in ${label}`);
    return b;
  });
}

describe("decodeImportText", () => {
  it("reads valid UTF-8 as UTF-8", () => {
    expect(decodeImportText(utf8("Café 😀"))).toEqual({ text: "Café 😀", warnings: [] });
  });

  it("reads anything else as Windows-1252, its unassigned bytes as their own code points", () => {
    const bytes = Uint8Array.from([0x43, 0x61, 0x66, 0xe9, 0x20, 0x80, 0x85, 0x92, 0x9f, 0x81, 0x8d, 0x8f, 0x90, 0x9d, 0xff]);
    expect(codePoints(decodeImportText(bytes).text)).toEqual([
      0x43, 0x61, 0x66, 0xe9, 0x20, 0x20ac, 0x2026, 0x2019, 0x178, 0x81, 0x8d, 0x8f, 0x90, 0x9d, 0xff,
    ]);
    const long = new Uint8Array(20_000).fill(0xe9);
    expect(decodeImportText(long)).toEqual({ text: "é".repeat(20_000), warnings: [] });
  });

  it.each([
    ["Windows text", [0x4a, 0x6f, 0x65, 0x92, 0x73, 0x20, 0x80, 0x35], "Joe\u2019s \u20ac5"],
    ["UTF-16 LE after its mark", [0xff, 0xfe, 0x41, 0x00, 0xac, 0x20, 0x3d, 0xd8, 0x00, 0xde], "A\u20ac\u{1f600}"],
    ["UTF-16 BE after its mark", [0xfe, 0xff, 0x00, 0x41, 0x20, 0xac], "A\u20ac"],
    ["UTF-16 with a lone surrogate and an odd last byte", [0xff, 0xfe, 0x00, 0xd8, 0x41, 0x00, 0x42], "\ufffdA\ufffd"],
    ["NUL bytes of UTF-8", [0x41, 0x00, 0x63, 0x00, 0x00, 0x6d, 0x65], "Acme"],
    ["NUL bytes of Windows text", [0x00, 0x43, 0x61, 0x66, 0xe9, 0x00], "Café"],
    ["NUL code units of UTF-16", [0xff, 0xfe, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00], "AB"],
  ])("decodes %s", (_, bytes, text) => {
    expect(decodeImportText(Uint8Array.from(bytes)).text).toBe(text);
  });
});

describe("a file that is UTF-8 but for a few bytes", () => {
  it("reads the stray-byte fixture as UTF-8 and names the line of its one stray byte", () => {
    const file = decodeImportText(fixture("stray-byte.qif"));
    expect(file.warnings).toEqual(['Line 16: bytes that are not UTF-8 replaced by \ufffd in "MCaf\ufffd am Markt"']);
    const [account] = qifToParsedImport(file.text).accounts;
    expect(account.name).toBe("Girokonto Süd");
    expect(account.txns.map((t) => [t.payee, t.category, t.memo])).toEqual([
      ["Überweisung Müller", "Gebühren", "Miete März"],
      ["Καφέ Αθήνα", "Φαγητό", "Caf\ufffd am Markt"],
      ["Оплата МТС", "Связь", undefined],
      ["東京ガス", "光熱費", undefined],
    ]);
  });

  it.each<[string, Uint8Array, string, string[]]>([
    // Each ill-formed part is one replacement, as the engines' decoders make it.
    ["a broken sequence in Greek", join("Αθήνα\n", [0xce], "x ", [0xe2, 0x82], "\n"), "Αθήνα\n\ufffdx \ufffd\n", ["Line 2"]],
    ["stray bytes on two lines of Cyrillic", join("Оплата\r\n", [0xe9], "\rМТС ", [0xff, 0xc0], "\n"), "Оплата\r\n\ufffd\rМТС \ufffd\ufffd\n", ["Line 2", "Line 3"]],
    ["a surrogate's bytes beside Japanese", join("東京ガス", [0xed, 0xa0, 0x80]), "東京ガス\ufffd\ufffd\ufffd", ["Line 1"]],
  ])("replaces %s", (_, bytes, text, lines) => {
    const file = decodeImportText(bytes);
    expect(file.text).toBe(text);
    expect(file.warnings.map((w) => w.slice(0, w.indexOf(":")))).toEqual(lines);
  });

  it.each<[string, Uint8Array, string]>([
    ["as many stray bytes as well-formed characters", join("Caf", [0xe9], " ", [0xc3, 0xa9]), "Café Ã©"],
    ["Windows text that happens to hold one UTF-8 pair", join([0xc3, 0xa9], " caf", [0xe9], " gr", [0xfc], "n"), "Ã© café grün"],
  ])("reads %s as Windows-1252", (_, bytes, text) => {
    expect(decodeImportText(bytes)).toEqual({ text, warnings: [] });
  });

  // The mark counted as the file's one well-formed character, tied a stray byte, and the tie read the
  // file as Windows-1252: its first line then began "\u00ef\u00bb\u00bf!" and was no header.
  const marked = (...parts: (string | number[])[]) => join([0xef, 0xbb, 0xbf], ...parts);
  const records = ["!Type:Bank\nD1/2/24\nT-5.00\nPCaf", [0xe9], "\n^\nD1/3/24\nT-7.00\nPShop\n^\n"];
  // Each file with its text, its one warning, and the account its entries go into and how many.
  it.each<[string, Uint8Array, string, string, string | undefined, number]>([
    ["one stray byte", marked(...records), "!Type:Bank\nD1/2/24\nT-5.00\nPCaf\ufffd\n^\nD1/3/24\nT-7.00\nPShop\n^\n",
      'Line 4: bytes that are not UTF-8 replaced by \ufffd in "PCaf\ufffd"', undefined, 2],
    ["one stray byte after an account list", marked("!Account\nNChecking\nTBank\n^\n", ...records),
      "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/2/24\nT-5.00\nPCaf\ufffd\n^\nD1/3/24\nT-7.00\nPShop\n^\n",
      'Line 8: bytes that are not UTF-8 replaced by \ufffd in "PCaf\ufffd"', "Checking", 2],
    ["more stray bytes than characters, on the first line", marked("!Option:", [0xe9, 0xfc], "\n!Type:Bank\nD1/2/24\nT-5.00\n^\n"),
      "!Option:\ufffd\ufffd\n!Type:Bank\nD1/2/24\nT-5.00\n^\n", 'Line 1: bytes that are not UTF-8 replaced by \ufffd in "!Option:\ufffd\ufffd"', undefined, 1],
  ])("reads a file that begins with UTF-8's byte-order mark as UTF-8: %s", (_, bytes, text, warning, account, entries) => {
    const file = decodeImportText(bytes);
    expect(file).toEqual({ text, warnings: [warning] });
    const { accounts } = qifToParsedImport(file.text);
    expect(accounts.map((a) => [a.name, a.txns.length])).toEqual([[account, entries]]);
  });

  it("names the first lines with stray bytes and counts the rest", () => {
    const lines = Array.from({ length: 205 }, (_, i) => join(`Ü${i} `, [0xe9], " €€€\n"));
    const file = decodeImportText(join(...lines.map((l) => [...l])));
    expect(file.warnings).toHaveLength(201);
    expect(file.warnings[199]).toBe('Line 200: bytes that are not UTF-8 replaced by \ufffd in "Ü199 \ufffd €€€"');
    expect(file.warnings[200]).toBe("\u2026 and 5 more lines with bytes that are not UTF-8");
  });
});

describe("direction controls in a file", () => {
  // A payee "Rent" + U+202E + "99.01" would show as "Rent10.99", and turn the text after it around.
  it.each<[string, Uint8Array]>([
    ["UTF-8", utf8("PRent\u202e99.01\u202c\nMPaid \u2066rent\u2069\u200f\u061c")],
    ["UTF-8 but for a stray byte", join("PRent\u202e99.01\u202c\nMPaid \u2066rent\u2069\u200f\u061c ", [0xe9])],
    ["UTF-16", join([0xff, 0xfe], [..."PRent\u202e99.01\u202c\nMPaid \u2066rent\u2069\u200f\u061c"].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8]))],
  ])("are dropped from %s", (_, bytes) => {
    expect(decodeImportText(bytes).text).toMatch(/^PRent99\.01\nMPaid rent( \ufffd)?$/);
  });
});

describe("the character set a file declares", () => {
  const sgml = (charset: string, encoding = "USASCII") =>
    `OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:${encoding}\r\nCHARSET:${charset}\r\n\r\n<OFX><NAME>`;
  const xml = (encoding: string) => `<?xml version="1.0" encoding="${encoding}" standalone="no"?>\n<?OFX OFXHEADER="200" VERSION="211"?>\n<OFX><NAME>`;

  it.each<[string, string, string, string]>([
    ["an SGML header's Windows code page", sgml("1251"), "windows-1251", "Оплата Сбербанк"],
    ["an SGML header's ISO set", sgml("ISO-8859-7"), "iso-8859-7", "Καφέ Αθήνα"],
    ["an SGML header's Central European code page", sgml("1250"), "windows-1250", "Płatność Łódź"],
    ["an XML declaration's Windows code page", xml("windows-1251"), "windows-1251", "Магазин «Ёлка»"],
    ["an XML declaration's ISO set", xml("ISO-8859-5"), "iso-8859-5", "Оплата"],
    ["an XML declaration's KOI8-R", xml("koi8-r"), "koi8-r", "Связь"],
  ])("reads the text in %s", (_, head, label, name) => {
    const file = decodeImportText(join(head, singleByte(label, name), "\n</OFX>"));
    expect(file).toEqual({ text: `${head}${name}\n</OFX>`, warnings: [] });
  });

  it("reads the Cyrillic fixture's payees in its declared code page", () => {
    const file = decodeImportText(fixture("cyrillic-1251.ofx"));
    expect(file.warnings).toEqual([]);
    expect(ofxToParsedImport(file.text).accounts[0].txns.map((t) => [t.payee, t.memo])).toEqual([
      ["Оплата Сбербанк", "Мобильная связь"],
      ["Магазин «Ёлка»", undefined],
    ]);
  });

  it.each<[string, string, number[], string]>([
    // Banks often declare their Windows code page and write UTF-8: the bytes decide.
    ["UTF-8 under a Windows code page", sgml("1252"), [...utf8("Café Müller")], "Café Müller"],
    ["UTF-8 but for one byte under a Windows code page", sgml("1251"), [...utf8("Café Müller "), 0xe9], "Café Müller \ufffd"],
    ["Windows text that says it is UTF-8", sgml("NONE", "UTF-8"), [0x43, 0x61, 0x66, 0xe9], "Café"],
    ["Windows text that names no set", sgml("NONE"), [0x43, 0x61, 0x66, 0xe9], "Café"],
  ])("reads %s", (_, head, bytes, name) => {
    expect(decodeImportText(join(head, bytes)).text).toBe(`${head}${name}`);
  });

  it.each([
    ["a code page without a decoder", sgml("437"), "437"],
    ["a set that is no set", xml("x-bramloft"), "x-bramloft"],
    ["UTF-16 for 8-bit bytes", sgml("CSUNICODE", "UNICODE"), "UNICODE"],
  ])("warns of %s and reads Windows-1252", (_, head, label) => {
    const file = decodeImportText(join(head, [0x43, 0x61, 0x66, 0xe9]));
    expect(file).toEqual({
      text: `${head}Café`,
      warnings: [`The file names its character set "${label}", which cannot be read here: it was read as Windows-1252`],
    });
  });

  it("takes no declaration from a file that is not OFX", () => {
    const csv = join("Date,Payee,Amount\r\nCHARSET:1251\r\n01/05/2024,Caf", [0xe9], ",-3.50\r\n");
    expect(decodeImportText(csv).text).toBe("Date,Payee,Amount\r\nCHARSET:1251\r\n01/05/2024,Café,-3.50\r\n");
  });
});
