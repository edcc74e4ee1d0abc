// The page benchmark's file on the page's own road, read with the reader its kind needs: a Quicken
// for Mac store through the host's snapshot, a CSV file with the CSV reader under the guessed
// mapping, QIF and OFX with theirs.

import type { Db } from "../../core/db";
import { csvToParsedImport, guessCsvMapping } from "../../import/csvReader";
import { detectFormat, parseImportText } from "../../import/importFormat";
import type { ParsedImport } from "../../import/parsedImport";
import { parseCsv } from "../../core/parseCsv";
import { readQuickenMacFile } from "../../import/quickenMac";

/** Reads the file of `bench_input`; refuses a file whose text the host did not load. */
export async function readBenchFile(db: Db, path: string, text: string): Promise<ParsedImport> {
  if (path.endsWith(".quicken")) return readQuickenMacFile(db, path);
  if (text === "") {
    throw new Error(
      `The benchmark file ${path} was not loaded: it is a folder, empty, or larger than 2,000,000 bytes (only QIF files are imported from their path)`,
    );
  }
  const format = detectFormat(path, text);
  if (format !== "csv") return parseImportText(format, text, "MDY");
  const rows = parseCsv(text);
  return csvToParsedImport(rows, guessCsvMapping(rows));
}
