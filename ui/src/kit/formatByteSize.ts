// Byte counts as people read them (the recovery screen's backup sizes).

const KB = 1024;
const MB = 1024 * 1024;

export function formatByteSize(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  return `${(bytes / MB).toFixed(1)} MB`;
}
