// The page's main script: starts up and mounts the frame. Its exports serve the benchmark pages,
// which are loaded as chunks of their own; the application itself uses none of them.

import "../styles/app.css";
import { boot } from "./frame/boot";
import { mount } from "./frame/mount";

void mount(boot());

export { flushPerfMarks, perfMark } from "./platform/perfMarks";
export { listAccounts } from "./core/accounts";
export { registerRows } from "./core/register";
export { commitImportPreview } from "./import/commitImport";
export { detectFormat, parseImportText } from "./import/importFormat";
export { matchImportAccounts, previewImport } from "./import/importPreview";
export { readQuickenMacFile } from "./import/quickenMac";
export { stagedImportModule } from "./import/views/stagedImportModule";
export { undoLast } from "./core/undo";
