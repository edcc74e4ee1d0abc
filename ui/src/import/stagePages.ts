// Paging through the host's staged rows: 200 a page, all rows or those of one status, with the
// counts the staging summary gave.

import type { PreviewStatus } from "./importPreview";
import { importStatusLabels } from "./importStatusLabels";
import type { StageSummary } from "./staging";

export const stagePageSize = 200;

/** null: every row. */
export type StageFilter = PreviewStatus | null;

export const stageFilters: readonly StageFilter[] = [null, "new", "duplicate", "possible", "counterpart"];

/** The filters whose rows can be included or skipped all at once. */
export const bulkFilters: readonly StageFilter[] = ["duplicate", "possible", "counterpart"];

export function filterCount(summary: StageSummary, filter: StageFilter): number {
  return filter === null ? summary.total : summary[filter];
}

export function filterLabel(filter: StageFilter): string {
  return filter === null ? "All" : importStatusLabels[filter];
}

export function bulkLabel(verb: "Include" | "Skip", filter: StageFilter): string {
  return `${verb} all ${filterLabel(filter).toLowerCase()}s`;
}

export function pageCount(count: number): number {
  return Math.max(1, Math.ceil(count / stagePageSize));
}

export function hasNextPage(offset: number, count: number): boolean {
  return offset + stagePageSize < count;
}
