// Records of QIF sections this program does not read ("!Type:Cardname", as some exporters write):
// counted per section and told in one warning each, naming the header line that opened the
// section, after the file's other warnings. Quicken's memorized-transaction and class lists are
// exported beside the books and meant to stay out: their records are dropped without a word. The
// host's QIF road counts and words them alike.

import { countText } from "../kit/countText";
import { quotedText } from "./importAmount";
import type { ImportWarnings } from "./importWarnings";

const quietSections: readonly string[] = ["memorized", "class"];

export class SkippedRecords {
  /** By lower-cased section, in the order first met: the opening header as a warning quotes it. */
  private readonly sections = new Map<string, { header: string; records: number }>();

  /** One more record of a section not read; sections dropped quietly are not counted. */
  count(section: string, header: string): void {
    if (quietSections.includes(section)) return;
    const counted = this.sections.get(section);
    if (counted) counted.records += 1;
    else this.sections.set(section, { header: quotedText(header), records: 1 });
  }

  warn(warnings: ImportWarnings): void {
    for (const { header, records } of this.sections.values()) {
      warnings.add("other", () => `Skipped ${countText(records, "record", "records")} under "${header}", a section this program does not read`);
    }
  }
}
