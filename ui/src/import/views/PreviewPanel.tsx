// The preview of a read file: its warnings, one card per account of the file with its target and
// entries, and the footer that counts what will be imported and imports it (for a file of lists
// alone: what they add, or that the books hold them all). While the preview is read again for
// newer targets, the cards show the targets chosen and the rest of them waits, Import with it. The
// cards of a file or download of many accounts are drawn a few at a time, and a card is drawn again
// only when what it shows changes.

import { useMemo, useRef } from "preact/hooks";
import { useGrowingCount } from "../../kit/useGrowingCount";
import { useSingleFlight } from "../../kit/singleFlight";
import { nothingNew } from "../emptyImport";
import type { ImportPreview } from "../importPreview";
import { importingText, previewFootText, previewReadingText } from "../importScreenTexts";
import { nothingTicked } from "../previewEdits";
import { type CardActions, PreviewAccountCard } from "./PreviewAccountCard";
import type { ImportFlow } from "./useImportFlow";
import { WarningsCard } from "./WarningsCard";

/** Account cards drawn in one frame. */
const cardsAtOnce = 20;

export function PreviewPanel({ flow, preview }: { flow: ImportFlow; preview: ImportPreview }) {
  const nothing = nothingNew(preview);
  const drawn = useGrowingCount(preview.accounts.length, cardsAtOnce);
  const commit = useSingleFlight(flow.commit);
  // The cards reach the flow as it is now through one unchanging set of actions.
  const latest = useRef(flow);
  latest.current = flow;
  const actions = useMemo<CardActions>(
    () => ({
      retarget: (i, id) => void latest.current.retarget(i, id),
      nameNewAccount: (i, fields) => latest.current.nameNewAccount(i, fields),
      chooseCurrency: (i, currency) => void latest.current.chooseCurrency(i, currency),
      include: (i, kind, index, include) => latest.current.include(i, kind, index, include),
    }),
    [],
  );
  const { readingFor, committing, writing } = flow;
  return (
    <>
      <WarningsCard warnings={[...preview.parsed.warnings, ...preview.warnings]} />
      {preview.accounts.slice(0, drawn).map((account, i) => (
        <PreviewAccountCard
          key={i}
          index={i}
          account={account}
          chosen={readingFor ? readingFor[i] : (account.targetId ?? null)}
          reading={readingFor !== null}
          committing={committing}
          actions={actions}
        />
      ))}
      {nothing ? (
        <div class="card warn">{nothing}</div>
      ) : (
        <div class="sticky-foot row-flex preview-foot">
          <span>{writing ? importingText : readingFor ? previewReadingText : previewFootText(preview)}</span>
          <button class="primary" disabled={readingFor !== null || committing || nothingTicked(preview)} onClick={() => void commit()}>
            Import
          </button>
        </div>
      )}
    </>
  );
}
