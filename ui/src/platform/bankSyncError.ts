// A bank-sync failure written for the user: the card shows its message as it is. No message holds
// a setup token, an Access URL or anything taken from them.

export class BankSyncError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "BankSyncError";
  }
}
