// The text shown for a failure: an error's message, or a thrown value (the host's plain error text)
// as it is.

export function errorMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
