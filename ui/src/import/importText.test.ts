import { describe, expect, it } from "vitest";
import { decodeImportText } from "./importText";

describe("decodeImportText", () => {
  it("reads valid UTF-8 as UTF-8", () => {
    expect(decodeImportText(new TextEncoder().encode("Café 😀"))).toBe("Café 😀");
  });

  it("reads anything else byte by byte as Latin-1, 0x80-0x9F included", () => {
    const bytes = Uint8Array.from([0x43, 0x61, 0x66, 0xe9, 0x20, 0x80, 0x9f, 0xff]);
    expect([...decodeImportText(bytes)].map((c) => c.codePointAt(0))).toEqual([...bytes]);
    const long = new Uint8Array(20_000).fill(0xe9);
    expect(decodeImportText(long)).toBe("é".repeat(20_000));
  });
});
