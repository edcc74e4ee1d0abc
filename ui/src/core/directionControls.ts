// The bidirectional controls (marks, embeddings, overrides, isolates) turn the direction of the
// text they stand in and of the text after them: a payee "Rent" + U+202E + "99.01" shows as
// "Rent10.99", and a symbol ending in U+202E turns a whole question around ("Sell 12" reads "21").
// No name needs one, so names lose them wherever they come in: typed, read from a file, or sent by
// a service.

const directionControls = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

export function withoutDirectionControls(text: string): string {
  return text.replace(directionControls, "");
}

/** A name as typed or read: without direction controls, trimmed. */
export function plainName(text: string): string {
  return withoutDirectionControls(text).trim();
}
