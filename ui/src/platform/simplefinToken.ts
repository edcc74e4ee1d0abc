// Connecting to SimpleFIN Bridge: a setup token is the base64 of a one-time claim address; a POST
// there answers the Access URL (https with user and password), which is kept in the bank-sync
// secret store and nowhere else. The claim address is itself the secret of the token, so neither
// is ever part of a message.
//
// The claim is sent without headers: the host refuses a Content-Length from the page and sends
// "Content-Length: 0" on a POST itself. A keychain that cannot keep the Access URL never moves it
// into the data file by itself: the user is asked, and a no keeps it nowhere.

import { textOfBase64 } from "./base64Text";
import { BankSyncError } from "./bankSyncError";
import { KeychainRefusal, type SecretStore } from "./secretStore";
import type { ServiceHttp } from "./serviceHttp";

/** Asked with the keychain's reason once it refused the Access URL: true keeps it in the data file. */
export type FileChoice = (reason: string) => Promise<boolean>;

const notAToken = "That doesn’t look like a SimpleFIN token. Copy the whole token from SimpleFIN Bridge and paste it again.";
const notKept =
  "Not connected: the access key was not stored anywhere, and the setup token is used up. Create a new token in SimpleFIN Bridge to connect.";

function absoluteUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** The claim address of a pasted token (blanks and line breaks anywhere are ignored). */
export function decodeSetupToken(token: string): string {
  let claim: URL | null;
  try {
    claim = absoluteUrl(textOfBase64(token.replace(/\s+/g, "")));
  } catch {
    claim = null;
  }
  if (!claim) throw new BankSyncError(notAToken);
  if (claim.protocol !== "https:") throw new BankSyncError("SimpleFIN tokens must point to an https:// address.");
  return claim.href;
}

/** Claims the token once and keeps the Access URL in store. */
export async function claimSimplefinToken(http: ServiceHttp, store: SecretStore, setupToken: string, chooseFile: FileChoice): Promise<void> {
  const { status, body } = await http.request("POST", decodeSetupToken(setupToken), {});
  if (status === 403) {
    throw new BankSyncError(
      "This SimpleFIN token was already used or doesn’t exist. If you didn’t use it yourself, someone else may have: disable it in SimpleFIN Bridge and create a new one.",
    );
  }
  if (status !== 200) throw new BankSyncError(`SimpleFIN claim failed (HTTP ${status}). Create a new token and try again.`);
  const accessUrl = body.trim();
  const parsed = absoluteUrl(accessUrl);
  if (!parsed) throw new BankSyncError("SimpleFIN returned something that isn’t an Access URL.");
  if (parsed.protocol !== "https:" || parsed.username === "") throw new BankSyncError("SimpleFIN returned an Access URL without https credentials.");
  try {
    await store.set(accessUrl);
  } catch (failure) {
    if (!(failure instanceof KeychainRefusal)) throw failure;
    if (!(await chooseFile(failure.reason))) throw new BankSyncError(notKept);
    await store.keepInFile(accessUrl);
  }
}
