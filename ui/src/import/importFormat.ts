// Which reader takes a dropped file: by its extension, else by how its text begins or what it holds.
// CSV files need a column mapping first, so parseImportText reads only QIF and OFX.

import type { DateOrder } from "../core/dates";
import type { FrameBreaks } from "../core/frameBreaks";
import { ofxToParsedImport } from "./ofxReader";
import type { ParsedImport } from "./parsedImport";
import { qifToParsedImport, readQifText } from "./qifReader";

export type FileFormat = "qif" | "ofx" | "csv";

export function detectFormat(name: string, text: string): FileFormat {
  const lower = name.toLowerCase();
  // A name without a point has no extension: "qif" alone names no format.
  const extension = lower.includes(".") ? lower.slice(lower.lastIndexOf(".") + 1) : "";
  if (extension === "qif" || /^\s*!(?:type|account|option)/i.test(text)) return "qif";
  if (extension === "ofx" || extension === "qfx" || /<OFX>/i.test(text)) return "ofx";
  return "csv";
}

export function parseImportText(format: FileFormat, text: string, dateOrder: DateOrder = "MDY"): ParsedImport {
  return format === "qif" ? qifToParsedImport(text, dateOrder) : ofxToParsedImport(text);
}

/** parseImportText for the import view: a QIF file is read giving the page its frames. */
export function readImportText(format: FileFormat, text: string, dateOrder: DateOrder, breaks: FrameBreaks): Promise<ParsedImport> {
  return format === "qif" ? readQifText(text, dateOrder, breaks) : Promise.resolve(ofxToParsedImport(text));
}
