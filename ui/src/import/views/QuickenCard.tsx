// The Quicken for Mac card: in the desktop program the .quicken package is chosen in a dialog and
// read through the host's snapshot of it; in a browser its "data" file is chosen and read as bytes.

import { useApp } from "../../kit/appContext";
import { isNative, pickPath } from "../../platform/bridge";
import { baseName } from "../../platform/dataFiles";
import { readQuickenMacBytes, readQuickenMacFile } from "../quickenMac";
import type { ImportFlow } from "./useImportFlow";

const dialogTitle = "Quicken for Mac file (.quicken)";

export function QuickenCard({ flow }: { flow: ImportFlow }) {
  const { db } = useApp()!;
  const choose = async () => {
    // Outside a Mac the .quicken package is a folder.
    const path = navigator.userAgent.includes("Mac") ? await pickPath("open", dialogTitle, ["quicken"]) : await pickPath("folder", dialogTitle);
    if (path !== null) await flow.readWith(baseName(path.replace(/[\\/]+$/, "")), () => readQuickenMacFile(db, path));
  };
  const read = async (file: File | undefined) => {
    if (file) await flow.readWith(file.name, async () => readQuickenMacBytes(new Uint8Array(await file.arrayBuffer())));
  };
  return (
    <div class="card quicken">
      <h3>Quicken for Mac</h3>
      <p class="muted">
        Reads your Quicken for Mac file directly: accounts, transactions, splits, transfers, categories, tags, payees, securities, investment
        transactions with their lots, and prices. Keep the file <b>open in Quicken</b> while importing (Quicken encrypts it when closed). Your Quicken
        file is only read, never changed.
      </p>
      {isNative ? (
        <button class="primary" onClick={() => void choose()}>
          Choose Quicken file…
        </button>
      ) : (
        <p>
          <label>
            Select the <code>data</code> file inside the .quicken bundle{" "}
            <input type="file" aria-label="Quicken data file" onChange={(e) => void read(e.currentTarget.files?.[0])} />
          </label>
        </p>
      )}
    </div>
  );
}
