// What a service's JSON answer is read as: an object with named members (not null, not a list).

export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
