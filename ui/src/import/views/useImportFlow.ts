// The import view's state and what changes it: the chosen file, the CSV step, the preview and its
// edits, the commit and its counts, the error, and the large QIF file handed to its own screen.
// A preview that arrives after a newer one was asked for, or after "Start over", is dropped.
// A preview holds only for the books it was read from: when they change under it (an undo, a redo)
// it is read again, and a commit that finds them changed writes nothing and reads it again too.

import { useEffect, useRef, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { BooksChanged, booksChangedSince, ensureBooksUnchanged } from "../../core/booksRead";
import { ask, pickPath, preImportBackup } from "../../platform/bridge";
import { errorMessage } from "../../core/errorMessage";
import { reconciledAmong, takenChanges } from "../bankChanges";
import { otherBankAccountQuestion } from "../bankIdentities";
import { checkTargets, type ImportCounts } from "../commitImport";
import { type CsvMapping, guessCsvMapping } from "../csvReader";
import { csvParsedImport, csvTarget } from "../csvStep";
import { nothingFoundText, nothingToImport } from "../emptyImport";
import { detectFormat, type FileFormat, parseImportText } from "../importFormat";
import type { ImportPreview } from "../importPreview";
import { reconciledChangesQuestion } from "../importScreenTexts";
import { previewTargets } from "../previewEdits";
import { commitReadPreview, readPreview } from "../previewReading";
import { parseCsv } from "../../core/parseCsv";
import { betterQifDateOrder } from "../qifDateOrder";
import type { ParsedImport } from "../parsedImport";

export interface ChosenFile {
  name: string;
  /** Empty for files read by a reader of their own. */
  text: string;
  /** Absent for files read by a reader of their own. */
  format?: FileFormat;
}

export interface CsvStepState {
  rows: string[][];
  mapping: CsvMapping;
  targetId: number | null;
}

interface FlowState {
  file: ChosenFile | null;
  csv: CsvStepState | null;
  preview: ImportPreview | null;
  /** The change version of the books the preview was read from. */
  readAt: number;
  /** Why the preview was read again. */
  notice: string;
  counts: ImportCounts | null;
  error: string;
  /** Why the chosen file gives nothing to import; no preview and no Import then. */
  nothingFound: string;
  /** For a QIF file: another date order that reads all its dates when the chosen one fails on some. */
  betterOrder: DateOrder | null;
  largePath: string | null;
}

const cleared: FlowState = {
  file: null,
  csv: null,
  preview: null,
  readAt: 0,
  notice: "",
  counts: null,
  error: "",
  nothingFound: "",
  betterOrder: null,
  largePath: null,
};

const readAgainNotice = "The books changed while this preview was open, so it was read again from them as they are now: check its rows before you import.";

export function useImportFlow() {
  const { db, accounts, version, notify, refresh } = useApp()!;
  const [state, setState] = useState<FlowState>(cleared);
  const [dateOrder, setDateOrder] = useState<DateOrder>("MDY");
  // Counts the runs that may set a preview; a run whose number is no longer the latest is dropped.
  const runs = useRef(0);
  const patch = (change: Partial<FlowState>) => setState((s) => ({ ...s, ...change }));
  const fail = (failure: unknown) => patch({ error: errorMessage(failure) });

  const showPreview = async (parsed: ParsedImport, targets?: readonly (number | null)[]) => {
    const run = ++runs.current;
    const { value: preview, readAt } = await readPreview(db, parsed, targets);
    if (run === runs.current) patch({ preview, readAt });
  };

  const readAgain = async (preview: ImportPreview) => {
    patch({ notice: readAgainNotice });
    try {
      await showPreview(preview.parsed, previewTargets(preview));
    } catch (failure) {
      fail(failure);
    }
  };

  useEffect(() => {
    if (state.preview && !state.counts && booksChangedSince(db, state.readAt)) void readAgain(state.preview);
  }, [version, state.preview]);

  const readFile = async (name: string, text: string, order = dateOrder) => {
    const format = detectFormat(name, text);
    patch({ ...cleared, file: { name, text, format }, betterOrder: format === "qif" ? betterQifDateOrder(text, order) : null });
    try {
      if (format === "csv") {
        const rows = parseCsv(text);
        if (rows.every((row) => row.every((cell) => cell.trim() === ""))) return patch({ nothingFound: nothingFoundText(format, text) });
        patch({ csv: { rows, mapping: guessCsvMapping(rows), targetId: csvTarget(accounts) } });
      } else {
        const parsed = parseImportText(format, text, order);
        const nothingFound = nothingToImport(format, text, parsed);
        if (nothingFound) return patch({ nothingFound });
        await showPreview(parsed);
      }
    } catch (failure) {
      fail(failure);
    }
  };

  /** A file read by a reader of its own; a failure leaves no file chosen. */
  const readWith = async (name: string, read: () => Promise<ParsedImport>) => {
    patch({ ...cleared });
    try {
      const parsed = await read();
      patch({ file: { name, text: "" } });
      await showPreview(parsed);
    } catch (failure) {
      fail(failure);
    }
  };

  const previewCsv = async () => {
    const { csv, file } = state;
    if (!csv || !file) return;
    try {
      const parsed = csvParsedImport(csv.rows, csv.mapping, file.name);
      const nothingFound = nothingToImport("csv", file.text, parsed);
      patch({ nothingFound });
      if (!nothingFound) await showPreview(parsed, [csv.targetId]);
    } catch (failure) {
      notify(errorMessage(failure));
    }
  };

  const retarget = async (parsed: ParsedImport, targets: (number | null)[]) => {
    try {
      await showPreview(parsed, targets);
    } catch (failure) {
      fail(failure);
    }
  };

  const commit = async () => {
    const { preview, readAt } = state;
    if (!preview) return;
    patch({ error: "" });
    try {
      ensureBooksUnchanged(db, readAt);
      await checkTargets(db, preview.accounts);
      const shared = await otherBankAccountQuestion(db, preview);
      if (shared && !(await ask(shared))) return;
      const reconciled = await reconciledAmong(db, takenChanges(preview.accounts));
      if (reconciled > 0 && !(await ask(reconciledChangesQuestion(reconciled)))) return;
      if (!(await preImportBackup())) return;
      const counts = await commitReadPreview(db, { value: preview, readAt });
      patch({ counts });
      refresh();
    } catch (failure) {
      if (failure instanceof BooksChanged) void readAgain(preview);
      else fail(failure);
    }
  };

  /** The order for the next file; a QIF file already chosen is read again in it. */
  const changeDateOrder = (order: DateOrder) => {
    setDateOrder(order);
    const { file } = state;
    if (file?.format === "qif" && file.text) void readFile(file.name, file.text, order);
  };

  const openLarge = async () => {
    const path = await pickPath("open", "QIF file", ["qif", "QIF"]);
    if (path !== null) patch({ ...cleared, largePath: path });
  };

  const startOver = () => {
    runs.current++;
    setState(cleared);
  };

  return {
    ...state,
    dateOrder,
    setDateOrder: changeDateOrder,
    readFile,
    readWith,
    setCsv: (csv: CsvStepState) => patch({ csv }),
    previewCsv,
    setPreview: (preview: ImportPreview) => patch({ preview }),
    retarget,
    commit,
    openLarge,
    startOver,
    setError: (error: string) => patch({ error }),
  };
}

export type ImportFlow = ReturnType<typeof useImportFlow>;
