// The preview of a read file: its warnings, one card per account of the file with its target and
// entries, and the footer that counts what will be imported and imports it (for a file of lists
// alone: what they add, or that the books hold them all).

import { useSingleFlight } from "../../kit/singleFlight";
import { nothingNew } from "../emptyImport";
import type { ImportPreview } from "../importPreview";
import { previewFootText } from "../importScreenTexts";
import { nothingTicked, retargeted, setEntryIncluded, setNewAccount } from "../previewEdits";
import { PreviewAccountCard } from "./PreviewAccountCard";
import type { ImportFlow } from "./useImportFlow";
import { WarningsCard } from "./WarningsCard";

export function PreviewPanel({ flow, preview }: { flow: ImportFlow; preview: ImportPreview }) {
  const nothing = nothingNew(preview);
  const commit = useSingleFlight(flow.commit);
  return (
    <>
      <WarningsCard warnings={[...preview.parsed.warnings, ...preview.warnings]} />
      {preview.accounts.map((account, i) => (
        <PreviewAccountCard
          key={i}
          account={account}
          onTarget={(id) => void flow.retarget(preview.parsed, retargeted(preview, i, id))}
          onNewAccount={(fields) => flow.setPreview(setNewAccount(preview, i, fields))}
          onInclude={(kind, index, include) => flow.setPreview(setEntryIncluded(preview, i, kind, index, include))}
        />
      ))}
      {nothing ? (
        <div class="card warn">{nothing}</div>
      ) : (
        <div class="sticky-foot row-flex preview-foot">
          <span>{previewFootText(preview)}</span>
          <button class="primary" disabled={nothingTicked(preview)} onClick={() => void commit()}>
            Import
          </button>
        </div>
      )}
    </>
  );
}
