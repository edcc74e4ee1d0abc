// The import view's state and what changes it: the chosen file, the CSV step, the preview and its
// edits, the commit and its counts, the error, and the large QIF file handed to its own screen.
// A preview that arrives after a newer one was asked for, or after "Start over", is dropped; while
// the one asked for last is being read, the preview shown (read for earlier targets) takes no edit
// and no Import, and a target chosen meanwhile is added to the targets being read. A running commit
// takes the preview as it was when Import was pressed, so the preview takes no edit until it ends.
// A preview holds only for the books it was read from: when they change under it (an undo, a redo)
// it is read again, and a commit that finds them changed writes nothing and reads it again too.
// What the person chose in the preview (ticks, a new account's name, type and currency) is kept
// apart and taken back by every preview read again for the same file. While a preview is read, the
// view is told how many of the file's accounts are done.

import { useEffect, useRef, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { BooksChanged, booksChangedSince, ensureBooksUnchanged } from "../../core/booksRead";
import { ask, isNative, pickPath, preImportBackup } from "../../platform/bridge";
import { nextPaint } from "../../kit/nextPaint";
import { errorMessage } from "../../core/errorMessage";
import { FrameBreaks } from "../../core/frameBreaks";
import { reconciledAmong, takenChanges } from "../bankChanges";
import { otherBankAccountQuestion } from "../bankIdentities";
import { checkTargets, type ImportCounts } from "../commitImport";
import { type CsvMapping, guessCsvMapping } from "../csvReader";
import { csvParsedImport, csvTarget, csvTooWide } from "../csvStep";
import { nothingFoundText, nothingToImport } from "../emptyImport";
import { detectFormat, type FileFormat, readImportText } from "../importFormat";
import type { ImportPreview } from "../importPreview";
import { type FailedStep, reconciledChangesQuestion } from "../importScreenTexts";
import { choseNewAccount, choseTick, chosenCurrencies, type NewAccountChoice, noChoices, type PreviewChoices, ticksResetNotice, withChoices } from "../previewChoices";
import { type EntryKind, previewTargets, retargeted, setEntryIncluded, setNewAccount } from "../previewEdits";
import { commitReadPreview, readPreview } from "../previewReading";
import { parseCsv } from "../../core/parseCsv";
import { betterQifDateOrder } from "../qifDateOrder";
import { type ImportFileText, withFileWarnings } from "../importText";
import type { ParsedImport } from "../parsedImport";

export interface ChosenFile {
  name: string;
  /** Empty for files read by a reader of their own. */
  text: string;
  /** Absent for files read by a reader of their own. */
  format?: FileFormat;
  /** What reading its bytes as text warned of. */
  warnings: string[];
  /** A bank download: no file was read. */
  download?: boolean;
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
  /** What the person chose in the preview of this file. */
  choices: PreviewChoices;
  /** The change version of the books the preview was read from. */
  readAt: number;
  /** The targets (null: a new account) of the preview being read, when it is to replace the one shown. */
  readingFor: readonly (number | null)[] | null;
  committing: boolean;
  /** Its entries are being written (the questions before an import answered). */
  writing: boolean;
  /** Why the preview was read again. */
  notice: string;
  /** How far the preview being read is: accounts of the file done, of all. */
  progress: { done: number; total: number } | null;
  counts: ImportCounts | null;
  error: string;
  /** What failed: reading what was chosen, or writing its import. */
  failed: FailedStep;
  /** Why the chosen file gives nothing to import; no preview and no Import then. */
  nothingFound: string;
  /** The chosen file is being read, and its first preview with it. */
  readingFile: boolean;
  /** For a QIF file: another date order that reads all its dates when the chosen one fails on some. */
  betterOrder: DateOrder | null;
  largePath: string | null;
}

const cleared: FlowState = {
  file: null,
  csv: null,
  preview: null,
  choices: noChoices,
  readAt: 0,
  readingFor: null,
  committing: false,
  writing: false,
  notice: "",
  progress: null,
  counts: null,
  error: "",
  failed: "read",
  nothingFound: "",
  readingFile: false,
  betterOrder: null,
  largePath: null,
};

/** The person answered No to a question before the import: it ends, writing nothing. */
class Declined extends Error {}

const readAgainNotice = "The books changed while this preview was open, so it was read again from them as they are now: check its rows before you import.";

export function useImportFlow() {
  const { db, accounts, version, notify, refresh } = useApp()!;
  const [state, setState] = useState<FlowState>(cleared);
  const [dateOrder, setDateOrder] = useState<DateOrder>("MDY");
  // Counts the runs that may set a preview; a run whose number is no longer the latest is dropped.
  const runs = useRef(0);
  // The latest run that has ended. Behind `runs`, the preview shown is not the one asked for last:
  // known at once, also to a press that comes before the page is drawn again.
  const ended = useRef(0);
  const patch = (change: Partial<FlowState>) => setState((s) => ({ ...s, ...change }));
  const fail = (failure: unknown, failed: FailedStep = "read") => patch({ error: errorMessage(failure), failed, readingFile: false });

  /** Reads the preview and takes the person's choices back into it. */
  const showPreview = async (parsed: ParsedImport, targets?: readonly (number | null)[], choices = noChoices) => {
    const run = ++runs.current;
    const latest = () => run === runs.current;
    patch({ readingFor: targets ?? null, choices, progress: { done: 0, total: parsed.accounts.length } });
    const progress = (done: number, total: number) => latest() && patch({ progress: { done, total } });
    try {
      const { value, readAt } = await readPreview(db, parsed, targets, chosenCurrencies(choices), progress);
      const { preview, reset } = withChoices(value, choices);
      const notice = (s: FlowState) => (reset > 0 ? [s.notice, ticksResetNotice(reset)].filter(Boolean).join(" ") : s.notice);
      if (latest()) setState((s) => ({ ...s, preview, readAt, readingFor: null, readingFile: false, progress: null, notice: notice(s) }));
    } catch (failure) {
      if (latest()) patch({ readingFor: null, progress: null });
      throw failure;
    } finally {
      if (latest()) ended.current = run;
    }
  };

  /** The targets the person chose last: those being read, else those of the preview shown. */
  const chosenTargets = (preview: ImportPreview) => state.readingFor ?? previewTargets(preview);

  const readAgain = async (preview: ImportPreview) => {
    patch({ notice: readAgainNotice });
    try {
      await showPreview(preview.parsed, chosenTargets(preview), state.choices);
    } catch (failure) {
      fail(failure);
    }
  };

  useEffect(() => {
    if (state.preview && !state.counts && booksChangedSince(db, state.readAt)) void readAgain(state.preview);
  }, [version, state.preview]);

  const readFile = async (name: string, { text, warnings }: ImportFileText, order = dateOrder) => {
    const format = detectFormat(name, text);
    patch({ ...cleared, file: { name, text, format, warnings }, betterOrder: format === "qif" ? betterQifDateOrder(text, order) : null });
    // Another file, or Start over, while this one is read drops it, and any preview still being read.
    const run = ++runs.current;
    try {
      if (format === "csv") {
        const rows = parseCsv(text);
        if (rows.every((row) => row.every((cell) => cell.trim() === ""))) return patch({ nothingFound: nothingFoundText(format, text) });
        const tooWide = csvTooWide(rows);
        if (tooWide) return fail(tooWide);
        patch({ csv: { rows, mapping: guessCsvMapping(rows), targetId: csvTarget(accounts) } });
      } else {
        patch({ readingFile: true });
        const parsed = withFileWarnings(await readImportText(format, text, order, new FrameBreaks()), warnings);
        if (run !== runs.current) return;
        const nothingFound = nothingToImport(format, text, parsed);
        if (nothingFound) return patch({ nothingFound, readingFile: false });
        await showPreview(parsed);
      }
    } catch (failure) {
      fail(failure);
    }
  };

  /** A file refused before it is read, saying why. */
  const refuseFile = (name: string, why: string) => {
    runs.current++;
    setState({ ...cleared, file: { name, text: "", warnings: [] }, error: why });
  };

  /** A file read by a reader of its own, or a bank `download`; a failure leaves no file chosen. */
  const readWith = async (name: string, read: () => Promise<ParsedImport>, download = false) => {
    patch({ ...cleared });
    try {
      const parsed = await read();
      patch({ file: { name, text: "", download, warnings: [] } });
      await showPreview(parsed);
    } catch (failure) {
      fail(failure);
    }
  };

  const previewCsv = async () => {
    const { csv, file } = state;
    if (!csv || !file) return;
    try {
      const parsed = withFileWarnings(csvParsedImport(csv.rows, csv.mapping, file.name), file.warnings);
      const nothingFound = nothingToImport("csv", file.text, parsed);
      patch({ nothingFound });
      if (!nothingFound) await showPreview(parsed, [csv.targetId]);
    } catch (failure) {
      notify(errorMessage(failure));
    }
  };

  /** Reads the preview again with the target of the account at `index` replaced (null: a new account). */
  const retarget = async (index: number, targetId: number | null) => {
    const { preview, committing } = state;
    if (!preview || committing) return;
    patch({ notice: "" });
    try {
      await showPreview(preview.parsed, retargeted(chosenTargets(preview), index, targetId), state.choices);
    } catch (failure) {
      fail(failure);
    }
  };

  /** Reads the preview again with the new account of the account at `index` in that currency. */
  const chooseCurrency = async (index: number, currency: string) => {
    const { preview, committing } = state;
    if (!preview || committing) return;
    patch({ notice: "" });
    try {
      await showPreview(preview.parsed, chosenTargets(preview), choseNewAccount(state.choices, index, { currency }));
    } catch (failure) {
      fail(failure);
    }
  };

  /** An edit of the preview shown, kept among the choices; none while it is being replaced or committed. */
  const editPreview = (edit: (preview: ImportPreview) => ImportPreview, choose: (choices: PreviewChoices, preview: ImportPreview) => PreviewChoices) =>
    setState((s) => (s.preview && !s.readingFor && !s.committing ? { ...s, preview: edit(s.preview), choices: choose(s.choices, s.preview) } : s));

  const include = (account: number, kind: EntryKind, index: number, include: boolean) =>
    editPreview(
      (p) => setEntryIncluded(p, account, kind, index, include),
      (c, p) => choseTick(c, account, kind, index, { include, status: p.accounts[account][kind][index].status }),
    );

  const nameNewAccount = (account: number, fields: Pick<NewAccountChoice, "name" | "type">) =>
    editPreview((p) => setNewAccount(p, account, fields), (c) => choseNewAccount(c, account, fields));

  const commit = async () => {
    const { preview, readAt } = state;
    // A preview still being read for newer targets would write what the person turned away from.
    if (!preview || ended.current !== runs.current) return;
    patch({ error: "", committing: true });
    try {
      ensureBooksUnchanged(db, readAt);
      // The backup is the first the host hears of the import: from then on it holds the import as
      // being written until the change that writes it ends. So the checks and the questions come in
      // that change, and a refusal or the person's No ends it there.
      if (!(await preImportBackup())) return;
      const counts = await commitReadPreview(db, { value: preview, readAt }, async (t) => {
        await checkTargets(t, preview.accounts);
        const shared = await otherBankAccountQuestion(t, preview);
        if (shared && !(await ask(shared))) throw new Declined();
        const reconciled = await reconciledAmong(t, takenChanges(preview.accounts));
        if (reconciled > 0 && !(await ask(reconciledChangesQuestion(reconciled)))) throw new Declined();
        patch({ writing: true });
        // A browser writes on the page's own thread: the words go on screen before it is held.
        if (!isNative) await nextPaint();
      });
      patch({ counts });
      refresh();
    } catch (failure) {
      if (failure instanceof BooksChanged) void readAgain(preview);
      else if (!(failure instanceof Declined)) fail(failure, "import");
    } finally {
      patch({ committing: false, writing: false });
    }
  };

  /** The order for the next file; a QIF file already chosen is read again in it. */
  const changeDateOrder = (order: DateOrder) => {
    setDateOrder(order);
    const { file } = state;
    if (file?.format === "qif" && file.text) void readFile(file.name, file, order);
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
    refuseFile,
    setCsv: (csv: CsvStepState) => patch({ csv }),
    previewCsv,
    include,
    nameNewAccount,
    retarget,
    chooseCurrency,
    commit,
    openLarge,
    startOver,
    setError: (error: string) => patch({ error, failed: "read" }),
  };
}

export type ImportFlow = ReturnType<typeof useImportFlow>;
