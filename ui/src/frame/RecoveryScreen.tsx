// Shown instead of the frame when the page cannot start on the data file: the reason, the file, the
// ways forward (another file, a new one, and the same file again where that may help), and its
// backups with their integrity, each restorable to a new file that the page then reloads on. A file
// that was refused but is not damaged (busy, unchecked, read-only, not ours) is not spoken of as a
// damaged original, nor asked to be replaced.

import { useEffect, useState } from "preact/hooks";
import { flushPerfMarks, perfMark } from "../platform/perfMarks";
import { type BackupEntry, isNative, listBackups, pickPath, restoreBackup } from "../platform/bridge";
import { errorMessage } from "../core/errorMessage";
import { formatByteSize } from "../kit/formatByteSize";
import { appName } from "../kit/appName";
import { RecoveryActions } from "./RecoveryActions";
import { recoveryOffers } from "./recoveryOffers";

interface Found {
  path?: string;
  backups: BackupEntry[];
}

// Without a failed host open the host still holds the file the page failed on (a migration or an
// integrity check failed): its backups are the ones to offer.
async function findBackups(dbPathHint?: string): Promise<Found> {
  if (!isNative) return { path: dbPathHint, backups: [] };
  const path = dbPathHint ?? (await import("../platform/nativeDriver").then(({ dbPath }) => dbPath()).catch(() => undefined));
  if (!path) return { backups: [] };
  const backups = await listBackups(path).catch(() => []);
  perfMark("backups_listed", backups.map((b) => `${b.name} ${b.integrity}`).join("\n"));
  void flushPerfMarks("recovery");
  return { path, backups };
}

export function RecoveryScreen({ error, dbPathHint }: { error: string; dbPathHint?: string }) {
  const [found, setFound] = useState<Found | null>(null);
  const [restoringPath, setRestoringPath] = useState<string | null>(null);
  const [noteText, setNoteText] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    setFound(null);
    void findBackups(dbPathHint).then((result) => {
      if (current) setFound(result);
    });
    return () => {
      current = false;
    };
  }, [dbPathHint]);

  const filePath = found?.path ?? dbPathHint;

  const restore = async (entry: BackupEntry) => {
    setNoteText(null);
    let target: string | null = null;
    try {
      // Beside the file that failed, where its books were kept.
      target = await pickPath("save", "Restore backup as new file", ["sorvik", "sqlite3"], `Restored ${entry.date}.sorvik`, filePath);
      if (!target) return;
      setRestoringPath(entry.path);
      await restoreBackup(entry.path, target);
    } catch (failure) {
      setNoteText(errorMessage(failure));
      setRestoringPath(null);
      return;
    }
    setNoteText(`Restored to ${target}. Reloading…`);
    window.location.reload();
  };

  // Without the host's refusal the page failed on a file the host opened: it is taken for damaged.
  const offers = dbPathHint === undefined ? { retry: false, damaged: true } : recoveryOffers(error);
  const undamaged = !offers.damaged;
  return (
    <div class="recovery" role="alert">
      <h1>This file can't be opened</h1>
      <p class="muted">{error}</p>
      {filePath && (
        <p class="small muted">
          File: <code>{filePath}</code>
        </p>
      )}
      <RecoveryActions retryPath={offers.retry ? dbPathHint : undefined} damaged={offers.damaged} />
      <h2>Available backups</h2>
      {found === null ? (
        <p class="muted">Looking for backups…</p>
      ) : found.backups.length === 0 ? (
        <p class="muted">
          No backups found in the adjacent <code>.backups</code> folder.
          {!undamaged && ` If you have a copy elsewhere, put it in place of this file and start ${appName} again, or contact support with the crash log.`}
        </p>
      ) : (
        <table class="recovery-table">
          <thead>
            <tr>
              <th>Date</th>
              <th>Size</th>
              <th>Integrity</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {found.backups.map((entry) => {
              const restoring = restoringPath === entry.path;
              return (
                <tr key={entry.path}>
                  <td>{entry.date}</td>
                  <td class="num">{formatByteSize(entry.size)}</td>
                  <td>
                    <span class={`badge ${entry.integrity === "ok" ? "ok" : "bad"}`}>{entry.integrity}</span>
                  </td>
                  <td>
                    <button title={entry.path} disabled={entry.integrity !== "ok" || restoring} onClick={() => void restore(entry)}>
                      {restoring ? "Restoring…" : "Restore to new file"}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {noteText !== null && <p class="toast-inline">{noteText}</p>}
      <p class="muted small">
        Restore always writes a <em>new</em> file{undamaged ? "." : " so the damaged original is preserved for support."}
      </p>
    </div>
  );
}
