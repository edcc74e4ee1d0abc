// The file card of the import view: a QIF, OFX, QFX or CSV file picked or dropped (one too large
// to read refused at once), the date order, and in the desktop program the large QIF file.

import { isNative } from "../../platform/bridge";
import { fileTooLarge } from "../fileSizeLimit";
import { decodeImportText } from "../importText";
import { DateOrderSelect } from "./DateOrderSelect";
import type { ImportFlow } from "./useImportFlow";

async function readChosen(flow: ImportFlow, file: File | undefined): Promise<void> {
  if (!file) return;
  // Refused at once, before its bytes are read.
  const refusal = fileTooLarge(file.name, file.size, isNative);
  if (refusal) return flow.refuseFile(file.name, refusal);
  await flow.readFile(file.name, decodeImportText(new Uint8Array(await file.arrayBuffer())));
}

export function ImportChoices({ flow }: { flow: ImportFlow }) {
  return (
    <div
      class="card drop"
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        void readChosen(flow, e.dataTransfer?.files[0]);
      }}
    >
      <h3>QIF, OFX, QFX or CSV file</h3>
      <p class="muted">
        From Quicken for Windows: File → Export → QIF File, choose “All accounts” and include transactions, account list, category list and security
        lists. From Microsoft Money (Sunset): File → Export. Bank downloads: OFX, QFX or CSV.
      </p>
      <div class="row-flex">
        <input
          type="file"
          aria-label="Import file"
          accept=".qif,.ofx,.qfx,.csv,.txt"
          onChange={(e) => void readChosen(flow, e.currentTarget.files?.[0])}
        />
        <DateOrderSelect order={flow.dateOrder} onOrder={flow.setDateOrder} />
      </div>
      <p class="muted small">
        Duplicates are detected by bank transaction id (OFX), or date + amount + payee; near matches (±3 days) are flagged for review. Nothing is
        written until you confirm.
      </p>
      {isNative && (
        <p>
          <button onClick={() => void flow.openLarge()}>Large QIF file (100k+ transactions)…</button>{" "}
          <span class="muted small">Checked and imported natively; the preview pages through it.</span>
        </p>
      )}
    </div>
  );
}
