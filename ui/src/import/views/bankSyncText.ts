// The texts of the bank-sync card: the last download, where the access key is kept, and the
// question asked before the key goes into the data file.

import type { SecretPlace } from "../../platform/secretStore";
import { keepInFileQuestion } from "../../investments/views/keepInFileQuestion";

/** Where SimpleFIN Bridge makes setup tokens. */
export const simplefinSetupPage = "https://bridge.simplefin.org/simplefin/create";

/** " · last download " and the local date and time, or nothing before the first download. */
export function lastDownloadText(seconds: number | null): string {
  if (seconds === null) return "";
  const when = new Date(seconds * 1000).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
  return ` · last download ${when}`;
}

/** Where the access key is kept (or will be), and whether that deserves a warning. */
export function accessKeyPlaceLine(where: SecretPlace | null, native: boolean): { text: string; warn: boolean } {
  if (where === "keychain") return { text: "🔒 The SimpleFIN access key is kept in your system keychain, not in the data file.", warn: false };
  if (where === "file" && !native) return { text: "Browser mode: the access key is stored in the in-memory data file.", warn: false };
  if (where === "file") {
    return {
      text:
        "No system keychain was available, so the SimpleFIN access key is stored in your data file (not encrypted). " +
        "Anyone with a copy of the file (or its backups) can read your bank transactions until you disconnect.",
      warn: true,
    };
  }
  const browser = native ? "" : " (browser mode: in the data file; the bank server must allow cross-origin requests)";
  return { text: `The access key will be kept in your system keychain when one is available${browser}.`, warn: false };
}

/** Asked once the keychain refused the Access URL of a claimed token. */
export function accessKeyFileQuestion(reason: string): string {
  return keepInFileQuestion(
    "SimpleFIN access key",
    reason,
    " Anyone with a copy can read your bank transactions until you disconnect. If you choose not to, the connection is not kept and the setup token is used up.",
  );
}
