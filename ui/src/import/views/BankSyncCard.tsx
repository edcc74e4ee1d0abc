// "Bank sync": connect a data file to SimpleFIN Bridge with a setup token, then download new
// transactions into the import preview. The card says where the access key is kept; "Connected"
// shows only while the key can be read for this data file. The token field hides what is pasted.

import { isNative } from "../../platform/bridge";
import type { ParsedImport } from "../parsedImport";
import { accessKeyPlaceLine, lastDownloadText, simplefinSetupPage } from "./bankSyncText";
import { useBankSync } from "./useBankSync";

export interface BankSyncCardProps {
  onParsed: (parsed: ParsedImport) => void;
  onError: (text: string) => void;
}

export function BankSyncCard({ onParsed, onError }: BankSyncCardProps) {
  const { state, token, setToken, busy, connect, download, disconnect } = useBankSync(onParsed, onError);
  if (!state) return null;
  const place = accessKeyPlaceLine(state.where, isNative);

  return (
    <section class="card bank-sync-card">
      <h3>
        Bank sync <span class="muted">· SimpleFIN Bridge</span>
      </h3>
      {state.where ? (
        <>
          <p>
            <strong>Connected</strong>
            {lastDownloadText(state.last)}. New transactions open in the import preview so you can check them; already-downloaded ones are skipped.
          </p>
          <div class="row-flex controls">
            <button class="primary" disabled={busy !== ""} onClick={() => void download()}>
              {busy === "download" ? "Downloading…" : "Download new transactions"}
            </button>
            <button class="ghost" disabled={busy !== ""} onClick={() => void disconnect()}>
              Disconnect
            </button>
          </div>
        </>
      ) : (
        <>
          <p class="muted">
            Download transactions from thousands of US/Canadian banks through <strong>SimpleFIN Bridge</strong> (a separate, inexpensive subscription; read-only
            access). Create a setup token at <code>{simplefinSetupPage}</code>, then paste it here.
          </p>
          {state.unreadable && <p class="warn-text">The system keychain could not be read: {state.unreadable}</p>}
          <form
            class="token-form"
            onSubmit={(e) => {
              e.preventDefault();
              if (token.trim()) void connect();
            }}
          >
            <textarea
              class="secret-text"
              rows={2}
              aria-label="SimpleFIN setup token"
              placeholder="Paste your SimpleFIN setup token"
              autocomplete="off"
              spellcheck={false}
              value={token}
              onInput={(e) => setToken(e.currentTarget.value)}
            />
            <button type="submit" disabled={busy !== "" || !token.trim()}>
              {busy === "connect" ? "Connecting…" : "Connect"}
            </button>
          </form>
        </>
      )}
      <p class={place.warn ? "warn-text" : "muted"}>{place.text}</p>
    </section>
  );
}
