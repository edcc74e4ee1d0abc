// The preview of a read file: its warnings, one card per account of the file with its target and
// entries, and the footer that counts what will be imported and imports it (for a file of lists
// alone: what they add, or that the books hold them all). While the preview is read again for
// newer targets, the cards show the targets chosen and the rest of them waits, Import with it.
// Once the person chose in it (a tick, a new account's name), what Import would write is typed work.
// The accounts are drawn a page at a time, and a card is drawn again only when what it shows
// changes; the footer counts them all.

import { useMemo, useRef, useState } from "preact/hooks";
import { useSingleFlight } from "../../kit/singleFlight";
import { useHeldWork } from "../../kit/heldWork";
import { nothingNew } from "../emptyImport";
import type { ImportPreview } from "../importPreview";
import { importingText, previewFootText, previewReadingText } from "../importScreenTexts";
import { nothingTicked } from "../previewEdits";
import { noChoices } from "../previewChoices";
import { accountPage, accountPageText } from "../previewPages";
import { type CardActions, PreviewAccountCard } from "./PreviewAccountCard";
import type { ImportFlow } from "./useImportFlow";
import { WarningsCard } from "./WarningsCard";

export function PreviewPanel({ flow, preview }: { flow: ImportFlow; preview: ImportPreview }) {
  const nothing = nothingNew(preview);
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
  useHeldWork("the import you are previewing", () => flow.choices !== noChoices && !nothing && !nothingTicked(preview), commit);
  const { readingFor, committing, writing } = flow;
  const [asked, setAsked] = useState(0);
  const shown = accountPage(preview.accounts.length, asked);
  const { first, end } = shown;
  const pager = shown.pages > 1 && <AccountPager count={preview.accounts.length} shown={shown} onPage={setAsked} />;
  return (
    <>
      <WarningsCard warnings={[...preview.parsed.warnings, ...preview.warnings]} />
      {pager}
      {preview.accounts.slice(first, end).map((account, at) => {
        const i = first + at;
        return (
          <PreviewAccountCard
            key={i}
            index={i}
            account={account}
            chosen={readingFor ? readingFor[i] : (account.targetId ?? null)}
            reading={readingFor !== null}
            committing={committing}
            actions={actions}
          />
        );
      })}
      {pager}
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

function AccountPager({ count, shown, onPage }: { count: number; shown: ReturnType<typeof accountPage>; onPage: (page: number) => void }) {
  const { page, pages, first, end } = shown;
  return (
    <div class="row-flex pager">
      <button disabled={page === 0} onClick={() => onPage(page - 1)}>
        ‹ Previous
      </button>
      <span>{accountPageText(count, first, end)}</span>
      <button disabled={page === pages - 1} onClick={() => onPage(page + 1)}>
        Next ›
      </button>
    </div>
  );
}
