// The price file panel's data: the text (a chosen file's or pasted), the date order, the reading of
// the text into quotes, their preview against the securities, and the choice of security per symbol.

import { useMemo, useState } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useAsync } from "../../kit/useAsync";
import { type PriceCsvResult, parsePriceCsv } from "../priceCsv";
import { type PricePreview, previewPrices } from "../priceStore";
import type { PriceChoice } from "./priceImportChoices";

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
}

export function usePriceImport(): PriceImport {
  const { db, version } = useApp()!;
  const [text, setRawText] = useState("");
  const [order, setOrder] = useState<DateOrder | "auto">("auto");
  const [fileSecurity, setFileSecurity] = useState<PriceChoice>("");
  const [choices, setChoices] = useState<ReadonlyMap<string, PriceChoice>>(new Map());
  const result = useMemo(() => (text.trim() === "" ? undefined : parsePriceCsv(text, order)), [text, order]);
  const loaded = useAsync(async () => ({ result, rows: result ? await previewPrices(db, result.quotes) : [] }), [db, version, result]);
  return {
    order,
    setOrder,
    text,
    setText: (next) => {
      setRawText(next);
      setChoices(new Map());
    },
    result,
    preview: loaded && loaded.result === result ? loaded.rows : undefined,
    fileSecurity,
    setFileSecurity,
    choices,
    choose: (symbol, choice) => setChoices((c) => new Map(c).set(symbol, choice)),
  };
}
