// The price file panel's data: the text (a chosen file's or pasted), the date order, the reading of
// the text into quotes, their preview against the securities, the choice of security per symbol,
// and the import of them as one change "Import prices". It belongs to the price dialog rather than
// to its tab, so that what was read survives a turn to another tab; prices read and not yet
// imported are typed work.

import { useMemo, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useHeldWork } from "../../kit/heldWork";
import { useSingleFlight } from "../../kit/singleFlight";
import { useAsync } from "../../kit/useAsync";
import { type PriceCsvResult, parsePriceCsv } from "../priceCsv";
import { importPrices, type PriceImportResult, type PricePreview, previewPrices } from "../priceStore";
import { importMapping, importToast, type PriceChoice } from "./priceImportChoices";

export interface PriceImport {
  order: DateOrder | "auto";
  setOrder: (order: DateOrder | "auto") => void;
  /** Replaces the text and clears the choices per symbol. */
  setText: (text: string) => void;
  text: string;
  /** Undefined while the text is blank. */
  result: PriceCsvResult | undefined;
  /** Undefined until the preview of the current result has loaded. */
  preview: PricePreview[] | undefined;
  fileSecurity: PriceChoice;
  setFileSecurity: (choice: PriceChoice) => void;
  choices: ReadonlyMap<string, PriceChoice>;
  choose: (symbol: string, choice: PriceChoice) => void;
  /** Imports the prices read, tells what was saved and calls `onDone`; a failure is told and changes nothing. */
  run: () => Promise<void>;
  /** Whether prices are read and not yet imported. */
  holdsWork: () => boolean;
}

export function usePriceImport(onDone: () => void): PriceImport {
  const { db, version, act, notify } = useApp()!;
  const [text, setRawText] = useState("");
  const [order, setOrder] = useState<DateOrder | "auto">("auto");
  const [fileSecurity, setFileSecurity] = useState<PriceChoice>("");
  const [choices, setChoices] = useState<ReadonlyMap<string, PriceChoice>>(new Map());
  const result = useMemo(() => (text.trim() === "" ? undefined : parsePriceCsv(text, order)), [text, order]);
  const loaded = useAsync(async () => ({ result, rows: result ? await previewPrices(db, result.quotes) : [] }), [db, version, result]);
  const preview = loaded && loaded.result === result ? loaded.rows : undefined;

  const run = useSingleFlight(async () => {
    if (!result) return;
    let saved: PriceImportResult | undefined;
    // Entered before its preview was drawn (at a logout, say), the import reads it itself.
    const mapping = importMapping(preview ?? (await previewPrices(db, result.quotes)), choices, fileSecurity);
    if (!(await act(async (t) => (saved = await importPrices(t, result.quotes, mapping)), "Import prices"))) return;
    notify(importToast(saved!, result.warnings.length));
    onDone();
  });
  const holdsWork = useHeldWork("the prices you are importing", () => (result?.quotes.length ?? 0) > 0, run);

  return {
    order,
    setOrder,
    text,
    setText: (next) => {
      setRawText(next);
      setChoices(new Map());
    },
    result,
    preview,
    fileSecurity,
    setFileSecurity,
    choices,
    choose: (symbol, choice) => setChoices((c) => new Map(c).set(symbol, choice)),
    run,
    holdsWork,
  };
}
