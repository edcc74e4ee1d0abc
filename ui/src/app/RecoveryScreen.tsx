// Shown instead of the frame when the page cannot start on the data file: the reason, and the file
// that failed when the host's open failed.

export function RecoveryScreen({ error, dbPathHint }: { error: string; dbPathHint?: string }) {
  return (
    <div class="recovery" role="alert">
      <h1>This file can't be opened</h1>
      <p class="muted">{error}</p>
      {dbPathHint && (
        <p class="small muted">
          File: <code>{dbPathHint}</code>
        </p>
      )}
    </div>
  );
}
