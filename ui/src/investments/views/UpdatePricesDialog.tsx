// The price dialog: prices typed for a date, a price file, or one security's stored history. Only
// the open tab is drawn; what is typed in a tab belongs to the dialog and survives a tab change (the
// prices typed and their date, the price file read and its choices, the quote key typed) and is its
// typed work until it is saved, so that a press beside the dialog keeps it open.

import { useState } from "preact/hooks";
import { localToday } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { Modal } from "../../kit/Modal";
import { useAsync } from "../../kit/useAsync";
import { useHeldWork } from "../../kit/heldWork";
import { useSingleFlight } from "../../kit/singleFlight";
import { loadHoldings } from "../holdings";
import { listSecurities } from "../securities";
import { EnterPricesTab } from "./EnterPricesTab";
import { heldPrices, saveTypedPrices } from "./priceEntry";
import { PriceHistoryPanel } from "./PriceHistoryPanel";
import { PriceImportPanel } from "./PriceImportPanel";
import { useOnlineQuotes } from "./useOnlineQuotes";
import { usePriceImport } from "./usePriceImport";

type Tab = "enter" | "import" | "history";

const tabs: readonly [Tab, string][] = [
  ["enter", "Enter prices"],
  ["import", "Import CSV"],
  ["history", "Price history"],
];

export function UpdatePricesDialog({ onClose }: { onClose: () => void }) {
  const { db, version, act } = useApp()!;
  const [tab, setTab] = useState<Tab>("enter");
  const [date, setDate] = useState(localToday);
  const [typed, setTyped] = useState<ReadonlyMap<number, string>>(new Map());
  const data = useAsync(async () => ({ secs: await listSecurities(db), held: heldPrices(await loadHoldings(db)) }), [db, version]);
  const save = useSingleFlight(async () => {
    if (await act((t) => saveTypedPrices(t, date, typed), "Update prices")) onClose();
  });
  const pricesTyped = useHeldWork("the prices you are typing", () => [...typed.values()].some((text) => text.trim() !== ""), save);
  const priceImport = usePriceImport(onClose);
  const quotes = useOnlineQuotes();
  if (!data) return null;

  return (
    <Modal title="Update prices" onClose={onClose} wide holdsWork={() => pricesTyped() || priceImport.holdsWork() || quotes.holdsWork()}>
      <div class="seg tabs">
        {tabs.map(([name, label]) => (
          <button key={name} class={tab === name ? "on" : undefined} aria-pressed={tab === name} onClick={() => setTab(name)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "enter" && (
        <EnterPricesTab
          secs={data.secs}
          held={data.held}
          date={date}
          typed={typed}
          onDate={setDate}
          onTyped={(id, text) => setTyped((t) => new Map(t).set(id, text))}
          onSave={() => void save()}
          onClose={onClose}
          quotes={quotes}
        />
      )}
      {tab === "import" && <PriceImportPanel secs={data.secs} data={priceImport} />}
      {tab === "history" && <PriceHistoryPanel secs={data.secs} />}
    </Modal>
  );
}
