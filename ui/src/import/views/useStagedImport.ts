// The large QIF screen's data: the host stages the file, the screen reads the included count and
// pages of 200 staged rows, changes inclusion, and commits or discards.
//
// The staged rows take the host's memory until a commit or a discard, so a stage this screen made
// is discarded when the screen goes away, and a stage that finishes after the screen went away (or
// was restarted) is discarded when its answer arrives. Stagings run one after another, each after
// the previous one's late discard, so that a late discard never empties a newer stage.
//
// A stage is checked against the books as they stood when it was made. When they change under it
// (an undo, a redo) the check no longer holds: the stage is let go and the screen says so, since
// staging a large file again is the user's call; a commit that finds them changed does the same.

import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { perfMark } from "../../platform/perfMarks";
import { useApp } from "../../kit/appContext";
import { BooksChanged, booksChangedSince, ensureBooksUnchanged, readBooks } from "../../core/booksRead";
import { preImportBackup } from "../../platform/bridge";
import { errorMessage } from "../../core/errorMessage";
import { importedNotice, importingText } from "../importScreenTexts";
import { type StageFilter, stagePageSize } from "../stagePages";
import { type CommitResult, type PreviewRow, type StageSummary, staging } from "../staging";

const reading = "Reading and checking the file…";

let stagings: Promise<unknown> = Promise.resolve();

function afterEarlierStagings<T>(work: () => Promise<T>): Promise<T> {
  const run = stagings.then(work);
  stagings = run.catch(() => undefined);
  return run;
}

const discard = () => staging.discard().catch(() => null);

export function useStagedImport(path: string, dateOrder: DateOrder) {
  const { db, version, refresh, notify } = useApp()!;
  const [summary, setSummary] = useState<StageSummary | null>(null);
  const [included, setIncluded] = useState(0);
  const [filter, setFilter] = useState<StageFilter>(null);
  const [offset, setOffset] = useState(0);
  const [rows, setRows] = useState<PreviewRow[]>([]);
  const [reloads, setReloads] = useState(0);
  const [busy, setBusy] = useState(reading);
  const [error, setError] = useState("");
  const [result, setResult] = useState<CommitResult | null>(null);
  const [letGo, setLetGo] = useState(false);
  const [attempt, setAttempt] = useState(0);
  // The change version of the books the held stage was checked against.
  const stagedAt = useRef(0);
  // True while the host's stage slot holds a stage this screen made and no commit has taken it.
  const held = useRef(false);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  useEffect(() => {
    let current = true;
    setSummary(null);
    setResult(null);
    setError("");
    setLetGo(false);
    setBusy(reading);
    setFilter(null);
    setOffset(0);
    perfMark("large_import_stage_start");
    void afterEarlierStagings(async () => {
      try {
        // Staged between changes, so that none is half done under the check.
        const { value: staged, readAt } = await readBooks(db, () => staging.stage(path, dateOrder));
        if (!current) return void (await discard());
        held.current = true;
        stagedAt.current = readAt;
        const count = await staging.setInclude([], null, true);
        if (!current) return;
        setSummary(staged);
        setIncluded(count);
        setBusy("");
        perfMark("large_import_stage_end");
      } catch (failure) {
        if (!current) return;
        setError(errorMessage(failure));
        setBusy("");
      }
    });
    return () => {
      current = false;
      if (held.current) void discard();
      held.current = false;
    };
  }, [path, dateOrder, attempt]);

  const letStageGo = () => {
    held.current = false;
    void afterEarlierStagings(discard);
    setSummary(null);
    setRows([]);
    setIncluded(0);
    setBusy("");
    setLetGo(true);
  };

  useEffect(() => {
    if (summary && held.current && booksChangedSince(db, stagedAt.current)) letStageGo();
  }, [version, summary]);

  // Asked for as soon as the page is chosen, not after the next frame.
  useLayoutEffect(() => {
    if (!summary) return;
    let current = true;
    perfMark("large_import_page_start");
    staging.page(offset, stagePageSize, filter).then(
      (page) => {
        perfMark("large_import_page_end");
        if (current) setRows(page);
      },
      (failure) => current && setError(errorMessage(failure)),
    );
    return () => {
      current = false;
    };
  }, [summary, filter, offset, reloads]);

  const include = async (seqs: readonly number[], status: StageFilter, on: boolean) => {
    try {
      setIncluded(await staging.setInclude(seqs, status, on));
      setReloads((n) => n + 1);
    } catch (failure) {
      setError(errorMessage(failure));
    }
  };

  const commit = async () => {
    setBusy(importingText);
    setError("");
    try {
      ensureBooksUnchanged(db, stagedAt.current);
      if (!(await preImportBackup())) return;
      // The commit takes the stage out of the slot: leaving now must not discard it.
      held.current = false;
      perfMark("large_import_commit_start");
      // Between changes: none can come between the check and the commit.
      const done = await db.betweenTransactions(() => {
        ensureBooksUnchanged(db, stagedAt.current);
        return staging.commit();
      });
      perfMark("large_import_commit_end");
      setResult(done);
      refresh();
      notify(importedNotice(done.transactions));
    } catch (failure) {
      if (failure instanceof BooksChanged) return letStageGo();
      // A failed commit puts the stage back in the slot.
      if (shown.current) held.current = true;
      else void discard();
      setError(errorMessage(failure));
    } finally {
      setBusy("");
    }
  };

  const cancel = async () => {
    held.current = false;
    await discard();
  };

  const chooseFilter = (next: StageFilter) => {
    setFilter(next);
    setOffset(0);
  };

  return {
    summary,
    included,
    filter,
    offset,
    rows,
    busy,
    error,
    result,
    letGo,
    include,
    commit,
    cancel,
    chooseFilter,
    setOffset,
    stageAgain: () => setAttempt((n) => n + 1),
  };
}
