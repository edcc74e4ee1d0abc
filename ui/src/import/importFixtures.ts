// Test support: the hand-written import files under tests/fixtures/import, decoded as the import
// view decodes a chosen file.

import { readFileSync } from "node:fs";
import { decodeImportText } from "./importText";

export function fixtureText(name: string): string {
  return decodeImportText(readFileSync(new URL(`../../../tests/fixtures/import/${name}`, import.meta.url))).text;
}
