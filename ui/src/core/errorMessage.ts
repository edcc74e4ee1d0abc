// The text shown for a failure: an error's message (also of an error-like object), or a thrown
// value (the host's plain error text) as it is.

export function errorMessage(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) return String(failure.message);
  return String(failure);
}
