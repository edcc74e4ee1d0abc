// One timed step of the page benchmark: marks around it, and its whole milliseconds kept under its
// name beside the times the host's answers carry.

import { perfMark } from "../../platform/perfMarks";

/** Step name to milliseconds, in the order the names were first set; null where the host gave no figure. */
export type StepTimes = Record<string, number | null>;

/** Runs the action between the marks "bench_{name}_start" and "bench_{name}_end"; a failure leaves no end mark and no time. */
export async function timedStep<T>(ms: StepTimes, name: string, action: () => Promise<T>): Promise<T> {
  perfMark(`bench_${name}_start`);
  const start = performance.now();
  const result = await action();
  ms[name] = Math.round(performance.now() - start);
  perfMark(`bench_${name}_end`);
  return result;
}
