// Renders the outcome of start-up into the page: the frame inside its outer error boundary, or the
// recovery screen with the reason the data file could not be used. In the desktop program the
// interface benchmark may start once the frame is rendered.

import { render } from "preact";
import { flushPerfMarks, perfMark } from "../platform/perfMarks";
import { startUiBenchIfAsked } from "./bench/uiBenchRequest";
import { App } from "./App";
import { isNative } from "../platform/bridge";
import type { BootFailure, BootResult } from "./boot";
import { ErrorBoundary } from "../kit/ErrorBoundary";
import { errorMessage } from "../core/errorMessage";
import { RecoveryScreen } from "./RecoveryScreen";

export async function mount(outcome: Promise<BootResult>): Promise<void> {
  const root = document.getElementById("root") as HTMLElement;
  try {
    const { db, path, notice, backupNotice } = await outcome;
    render(
      <ErrorBoundary>
        <App db={db} dbPath={path} notice={notice} backupNotice={backupNotice} />
      </ErrorBoundary>,
      root,
    );
    if (isNative) startUiBenchIfAsked().catch(() => undefined);
  } catch (failure) {
    const message = errorMessage(failure);
    const { stack, dbPathHint } = (failure ?? {}) as Partial<BootFailure>;
    perfMark("boot_failed", `${message}\n${stack ?? ""}`);
    flushPerfMarks("boot_failed").catch(() => undefined);
    render(<RecoveryScreen error={message} dbPathHint={dbPathHint} />, root);
  }
}
