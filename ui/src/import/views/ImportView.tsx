// The import view: one page of three. A large QIF file on its own screen; the counts and checks of
// a finished import; otherwise the choices (a file, a Quicken file, a bank download), the CSV step
// and the preview of what was read.

import type { ComponentChildren } from "preact";
import type { ImportCounts } from "../commitImport";
import type { ImportPreview } from "../importPreview";
import { importErrorText } from "../importScreenTexts";
import { BankSyncCard } from "./BankSyncCard";
import { ImportChoices } from "./ImportChoices";
import { CsvStep } from "./CsvStep";
import { DateOrderCard } from "./DateOrderSelect";
import { ImportResult } from "./ImportResult";
import { previewProgressText } from "../importScreenTexts";
import { LargeQifImport } from "./LargeQifImport";
import { PreviewPanel } from "./PreviewPanel";
import { QuickenCard } from "./QuickenCard";
import { useImportFlow } from "./useImportFlow";
import { readingFileText } from "../importScreenTexts";
import { useNewestChangeUndone } from "../../kit/useNewestChangeUndone";

const bankSyncSource = "SimpleFIN Bridge";
const formats = "Quicken for Mac data file, QIF (Quicken for Windows / Microsoft Money), OFX / QFX, CSV";

export function ImportView() {
  const flow = useImportFlow();
  if (flow.largePath !== null) {
    return (
      <div class="page import">
        <Head sub="Large QIF file" />
        <div class="scroll">
          <LargeQifImport path={flow.largePath} dateOrder={flow.dateOrder} onDateOrder={flow.setDateOrder} onClose={flow.startOver} />
        </div>
      </div>
    );
  }
  if (flow.counts && flow.preview) return <ResultPage counts={flow.counts} preview={flow.preview} onAnother={flow.startOver} />;
  const { file, error } = flow;
  return (
    <div class="page import">
      <Head sub={formats}>
        {file && (
          <>
            <span class="file-name">{file.name}</span>
            <button onClick={flow.startOver}>Start over</button>
          </>
        )}
      </Head>
      <div class="scroll">
        {!file && (
          <>
            <QuickenCard flow={flow} />
            <ImportChoices flow={flow} />
            <BankSyncCard onParsed={(parsed) => void flow.readWith(bankSyncSource, async () => parsed, true)} onError={flow.setError} />
          </>
        )}
        {file?.format === "qif" && file.text && <DateOrderCard order={flow.dateOrder} better={flow.betterOrder} onOrder={flow.setDateOrder} />}
        {error && <div class="card error">{importErrorText(error, flow.failed, file)}</div>}
        {flow.nothingFound && <div class="card warn">{flow.nothingFound}</div>}
        {flow.readingFile && !flow.preview && !error && <div class="card muted">{readingFileText}</div>}
        {flow.csv && !flow.preview && <CsvStep flow={flow} csv={flow.csv} />}
        {flow.progress && !flow.preview && (
          <div class="card reading" role="status">
            {previewProgressText(flow.progress.done, flow.progress.total)}
          </div>
        )}
        {flow.preview && flow.notice && <div class="card warn">{flow.notice}</div>}
        {flow.preview && <PreviewPanel flow={flow} preview={flow.preview} />}
      </div>
    </div>
  );
}

function ResultPage(props: { counts: ImportCounts; preview: ImportPreview; onAnother: () => void }) {
  const undone = useNewestChangeUndone();
  return (
    <div class="page import">
      <Head title={undone ? "Import undone" : "Import complete"} />
      <div class="scroll">
        <ImportResult {...props} undone={undone} />
      </div>
    </div>
  );
}

function Head({ title = "Import", sub, children }: { title?: string; sub?: string; children?: ComponentChildren }) {
  return (
    <div class="page-head">
      <h1 class="title">{title}</h1>
      {sub && <div class="sub">{sub}</div>}
      {children && <div class="tools">{children}</div>}
    </div>
  );
}
