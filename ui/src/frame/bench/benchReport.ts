// The end of a measuring run: its marks go to the host under the run's label, then its report,
// which the host prints before it ends the program.

import { callNative } from "../../platform/bridge";
import { flushPerfMarks } from "../../platform/perfMarks";

export async function sendBenchReport(label: string, report: object): Promise<void> {
  await flushPerfMarks(label);
  await callNative("bench_report", { report: JSON.stringify(report) });
}
