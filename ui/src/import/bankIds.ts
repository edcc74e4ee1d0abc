// Which bank ids tell two entries apart. A bank gives each entry of an account an id of its own and
// keeps it, so a booked entry whose id differs is another entry, however like it it looks (two
// coffees bought on one day); which of the two the bank lists first decides nothing. Ids compare
// only within their kind: a download's ("sfin:…") never with a bank file's FITID, so the first
// download after years of files still finds what the files booked, by date, amount and payee. A
// Quicken for Mac file's ids ("qm:…") number the rows of its store, not the bank's entries, and
// tell nothing apart.

export const downloadIdPrefix = "sfin:";
export const quickenMacIdPrefix = "qm:";

function bankIdKind(fitid: string): "download" | "file" | null {
  if (fitid.startsWith(downloadIdPrefix)) return "download";
  return fitid.startsWith(quickenMacIdPrefix) ? null : "file";
}

/** True when a booked entry's bank id names another of the bank's entries than the id `own`. */
export function anotherBankEntry(booked: string | null, own: string | undefined): boolean {
  if (booked === null || own === undefined || booked === own) return false;
  const kind = bankIdKind(own);
  return kind !== null && kind === bankIdKind(booked);
}
