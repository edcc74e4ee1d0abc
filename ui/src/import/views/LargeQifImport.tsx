// The large QIF screen: the host stages the file; the screen shows what it found, pages through the
// staged rows by status, includes or skips rows, and imports or cancels.

import type { DateOrder } from "../../core/dates";
import { countText, groupDigits } from "../../kit/countText";
import { baseName } from "../../platform/dataFiles";
import { importUndoneText, stagedAccountLine, stagedFileLine, stagedFootText } from "../importScreenTexts";
import { bulkFilters, bulkLabel, filterCount, filterLabel, hasNextPage, pageCount, stageFilters, stagePageSize } from "../stagePages";
import type { CommitResult, StageSummary } from "../staging";
import { DateOrderCard } from "./DateOrderSelect";
import { LeftOutCard } from "./LeftOutCard";
import { StagedRowsTable } from "./StagedRowsTable";
import { useStagedImport } from "./useStagedImport";
import { WarningsCard } from "./WarningsCard";
import { useNewestChangeUndone } from "../../kit/useNewestChangeUndone";

interface LargeQifImportProps {
  path: string;
  dateOrder: DateOrder;
  /** Another order for the file's dates: the screen stages the file again in it. */
  onDateOrder: (order: DateOrder) => void;
  onClose: () => void;
}

export function LargeQifImport({ path, dateOrder, onDateOrder, onClose }: LargeQifImportProps) {
  const stage = useStagedImport(path, dateOrder);
  const { summary, filter, offset, busy, error, result } = stage;
  if (result) {
    return (
      <div class="large-import">
        <StagedResult result={result} onDone={onClose} />
      </div>
    );
  }
  const count = summary ? filterCount(summary, filter) : 0;
  const duplicates = summary ? summary.duplicate + summary.possible : 0;
  return (
    <div class="large-import">
      {error && <div class="card error">{error}</div>}
      {stage.letGo && (
        <div class="card warn row-flex">
          <span>
            The books changed after this file was checked against them, so the check no longer holds and the checked rows were let go. Check the
            file again to import it.
          </span>
          <button onClick={stage.stageAgain}>Check the file again</button>
        </div>
      )}
      {busy && <div class="card busy">{busy}</div>}
      {summary && (
        <>
          <DateOrderCard order={dateOrder} better={summary.better_date_order} unread={summary.unread_dates} onOrder={onDateOrder} />
          <LeftOutCard summary={summary} />
          <WarningsCard warnings={summary.warnings} />
          <FileCard name={baseName(path)} summary={summary} />
          <div class="seg filter-tabs">
            {stageFilters.map((f) => (
              <button key={f ?? "all"} class={f === filter ? "on" : undefined} disabled={f !== null && filterCount(summary, f) === 0} onClick={() => stage.chooseFilter(f)}>
                {filterLabel(f)} ({groupDigits(filterCount(summary, f))})
              </button>
            ))}
          </div>
          {bulkFilters.includes(filter) && count > 0 && (
            <div class="row-flex bulk">
              <button onClick={() => void stage.include([], filter, true)}>{bulkLabel("Include", filter)}</button>
              <button onClick={() => void stage.include([], filter, false)}>{bulkLabel("Skip", filter)}</button>
            </div>
          )}
          <StagedRowsTable rows={stage.rows} onInclude={(seq, on) => void stage.include([seq], null, on)} />
          <div class="row-flex pager">
            <button disabled={offset === 0} onClick={() => stage.setOffset(Math.max(0, offset - stagePageSize))}>
              ‹ Previous
            </button>
            <span>
              Page {groupDigits(offset / stagePageSize + 1)} of {groupDigits(pageCount(count))}
            </span>
            <button disabled={!hasNextPage(offset, count)} onClick={() => stage.setOffset(offset + stagePageSize)}>
              Next ›
            </button>
          </div>
        </>
      )}
      <div class="sticky-foot row-flex preview-foot">
        {summary && (
          <span>{stagedFootText(stage.included, duplicates)}</span>
        )}
        <button
          disabled={!!busy}
          onClick={async () => {
            await stage.cancel();
            onClose();
          }}
        >
          Cancel
        </button>
        <button class="primary" disabled={!!busy || stage.included === 0} onClick={() => void stage.commit()}>
          Import
        </button>
      </div>
    </div>
  );
}

function FileCard({ name, summary }: { name: string; summary: StageSummary }) {
  const checkedMs = Math.round((summary.parse_ms ?? 0) + (summary.stage_ms ?? 0));
  return (
    <div class="card">
      <h3>{name}</h3>
      <p class="muted">{stagedFileLine(summary, checkedMs)}</p>
      {summary.accounts.map((a) => (
        <div key={a.idx}>{stagedAccountLine(a)}</div>
      ))}
    </div>
  );
}

function StagedResult({ result, onDone }: { result: CommitResult; onDone: () => void }) {
  const undone = useNewestChangeUndone();
  return (
    <div class="card">
      <h3>{undone ? "Import undone" : "Import complete"}</h3>
      {undone ? (
        <p>{importUndoneText}</p>
      ) : (
        <p>
          <b>{countText(result.transactions, "transaction", "transactions")}</b> imported (plus{" "}
          <b>{countText(result.counterparts, "transfer counterpart", "transfer counterparts")}</b>);{" "}
          <b>{groupDigits(result.skipped)}</b> of the file's rows left out (duplicates, second sides of transfers already paired with their first, and
          rows you unticked); <b>{countText(result.accounts_created, "account", "accounts")}</b> created. Undo (Ctrl+Z) removes the whole import.
        </p>
      )}
      <button class="primary" onClick={onDone}>
        Done
      </button>
    </div>
  );
}
