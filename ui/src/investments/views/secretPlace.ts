// Where a card's secret is kept, as the card shows it: a keychain that cannot be read leaves no
// secret, with the keychain's text to show instead.

import { errorMessage } from "../../core/errorMessage";
import type { SecretPlace, SecretStore } from "../../platform/secretStore";

export interface SecretPlaceState {
  where: SecretPlace | null;
  unreadable: string | null;
}

export async function readSecretPlace(store: SecretStore): Promise<SecretPlaceState> {
  try {
    return { where: await store.where(), unreadable: null };
  } catch (failure) {
    return { where: null, unreadable: errorMessage(failure) };
  }
}
