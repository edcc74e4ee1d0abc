import { describe, expect, it } from "vitest";
import { detectFormat, parseImportText } from "./importFormat";

describe("detectFormat", () => {
  it.each([
    ["export.txt", "\uFEFF  !Type:Bank\nD1/1/24", "qif"],
    ["x.QIF", "anything", "qif"],
    ["bank.ofx", "!type:bank", "qif"],
    ["x.txt", "  !OPTION:AutoSwitch", "qif"],
    ["download.qfx", "", "ofx"],
    ["statement.xml", "<?xml?><ofx>", "ofx"],
    ["export.csv", "Date,Amount", "csv"],
    ["noextension", "1,2,3", "csv"],
    ["qif", "Date,Amount", "csv"],
    ["OFX", "Date,Amount", "csv"],
    ["qfx", "!Type:Bank", "qif"],
  ])("takes %s holding %j for %s", (name, text, format) => {
    expect(detectFormat(name, text)).toBe(format);
  });
});

describe("parseImportText", () => {
  it("reads QIF in the chosen date order and anything else as OFX", () => {
    expect(parseImportText("qif", "!Type:Bank\nD05/01/24\nT1\n^", "DMY").accounts[0].txns[0].date).toBe("2024-01-05");
    expect(parseImportText("qif", "!Type:Bank\nD05/01/24\nT1\n^").accounts[0].txns[0].date).toBe("2024-05-01");
    expect(() => parseImportText("csv", "Date,Amount")).toThrow("Not an OFX/QFX file");
  });
});
