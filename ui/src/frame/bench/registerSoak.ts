// The register soak: the register's page query on one account, over and over, as many times as the
// host's soak switch asks. The page benchmark runs it after its import, the interface soak alone.

import type { Db } from "../../core/db";
import { registerRows } from "../../core/register";
import { perfMark } from "../../platform/perfMarks";

/** The iterations an answer of `soak_count` asks for; null for none (no answer, not a number, below 1). */
export function soakIterations(answer: unknown): number | null {
  const count = Number(answer);
  return count >= 1 ? count : null;
}

/** Queries while the index is below the count (2.5 runs three times); marks "soak_tick" after each query whose index is a multiple of tickEvery. */
export async function soakRegister(db: Db, accountId: number, count: number, tickEvery: number): Promise<void> {
  for (let i = 0; i < count; i++) {
    await registerRows(db, accountId, { limit: 100 });
    if (i % tickEvery === 0) perfMark("soak_tick", String(i));
  }
}
