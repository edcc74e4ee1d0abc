// The import view's state and what changes it: the chosen file, the CSV step, the preview and its
// edits, the commit and its counts, the error, and the large QIF file handed to its own screen.
// A preview that arrives after a newer one was asked for, or after "Start over", is dropped.

import { useRef, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { pickPath, preImportBackup } from "../../platform/bridge";
import { errorMessage } from "../../core/errorMessage";
import { recordBankSync } from "../bankSync/bankSync";
import { checkNewAccounts, commitImportPreview, type ImportCounts } from "../commitImport";
import { type CsvMapping, guessCsvMapping } from "../csvReader";
import { csvParsedImport, csvTarget } from "../csvStep";
import { nothingFoundText, nothingToImport } from "../emptyImport";
import { detectFormat, type FileFormat, parseImportText } from "../importFormat";
import { type ImportPreview, matchImportAccounts, previewImport } from "../importPreview";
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
  counts: ImportCounts | null;
  error: string;
  /** Why the chosen file gives nothing to import; no preview and no Import then. */
  nothingFound: string;
  /** For a QIF file: another date order that reads all its dates when the chosen one fails on some. */
  betterOrder: DateOrder | null;
  largePath: string | null;
}

const cleared: FlowState = { file: null, csv: null, preview: null, counts: null, error: "", nothingFound: "", betterOrder: null, largePath: null };

export function useImportFlow() {
  const { db, accounts, notify, refresh } = useApp()!;
  const [state, setState] = useState<FlowState>(cleared);
  const [dateOrder, setDateOrder] = useState<DateOrder>("MDY");
  // Counts the runs that may set a preview; a run whose number is no longer the latest is dropped.
  const runs = useRef(0);
  const patch = (change: Partial<FlowState>) => setState((s) => ({ ...s, ...change }));
  const fail = (failure: unknown) => patch({ error: errorMessage(failure) });

  const showPreview = async (parsed: ParsedImport, targets?: readonly (number | null)[]) => {
    const run = ++runs.current;
    const preview = await previewImport(db, parsed, targets ?? (await matchImportAccounts(db, parsed)));
    if (run === runs.current) patch({ preview });
  };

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
    const { preview } = state;
    if (!preview) return;
    patch({ error: "" });
    try {
      await checkNewAccounts(db, preview.accounts);
      if (!(await preImportBackup())) return;
      const label = preview.parsed.format === "bank-sync" ? "Bank sync" : "Import";
      const counts = await db.tx(async (t) => {
        const written = await commitImportPreview(t, preview);
        await recordBankSync(t, preview.parsed);
        return written;
      }, label);
      patch({ counts });
      refresh();
    } catch (failure) {
      fail(failure);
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
