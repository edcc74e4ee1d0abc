// Whether the host asks for the interface benchmark, and with what: the answer of `bench_mode`
// begins "ui", then optionally ":" and a count, then ":" and a filter.

import { callNative } from "../../platform/bridge";

export interface UiBenchRequest {
  count: number;
  filter: string;
}

const defaultCount = 10;

/** The count and filter of a `bench_mode` answer, or null when it asks for no interface benchmark. */
export function uiBenchRequest(mode: unknown): UiBenchRequest | null {
  if (typeof mode !== "string" || !mode.startsWith("ui")) return null;
  const [, countText, ...filter] = mode.split(":");
  const count = Number(countText);
  return { count: Number.isNaN(count) || count === 0 ? defaultCount : count, filter: filter.join(":") };
}

/** Asks the host after the first render and starts the benchmark's chunk when asked; never waits for the run. */
export async function startUiBenchIfAsked(): Promise<void> {
  const request = uiBenchRequest(await callNative("bench_mode"));
  if (!request) return;
  const { runUiBench } = await import("./uiBench");
  void runUiBench(request.count, request.filter);
}
