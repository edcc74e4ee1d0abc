// The question asked when the system keychain refused a secret: the data file keeps it only on
// this explicit yes, since there it is plain text in the file and in every backup and copy of it.

export function keepInFileQuestion(secret: string, reason: string, otherwise = ""): string {
  return (
    `Your system keychain could not keep the ${secret} (${reason}). ` +
    `Store it in this data file instead? There it is not encrypted, and every backup and copy of the file carries it.${otherwise}`
  );
}
