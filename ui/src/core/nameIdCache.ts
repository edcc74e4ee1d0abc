// Finds or creates rows by name (payees, tags) inside one bulk job: names are found as the books
// find them (./nameIndex), and a new name is queued on the job's BulkWriter with an explicit id.

import type { BulkWriter } from "./bulkWriter";
import { NameIndex } from "./nameIndex";
import { storedName } from "./nameKey";

interface Named {
  id: number;
  name: string;
}

export class NameIdCache {
  private names: Promise<NameIndex<Named>> | null = null;

  constructor(
    readonly bulk: BulkWriter,
    readonly table = "payees",
  ) {}

  /** The id for a name, queuing its creation when new; null for an empty name. */
  async get(name: string | null | undefined): Promise<number | null> {
    const trimmed = name && storedName(name);
    if (!trimmed) return null;
    this.names ??= this.bulk.db
      .query<Named>(`SELECT id, name FROM ${this.table} ORDER BY id`)
      .then((rows) => new NameIndex((r: Named) => r.name, rows));
    const names = await this.names;
    const found = names.find(trimmed);
    if (found) return found.id;
    const id = await this.bulk.id(this.table);
    this.bulk.push(`INSERT INTO ${this.table} (id, name) VALUES (?, ?)`, [id, trimmed]);
    names.add({ id, name: trimmed });
    return id;
  }

  /** The distinct ids of the names, in first-seen order. */
  async all(names: readonly (string | null | undefined)[] | null | undefined): Promise<number[]> {
    const ids: number[] = [];
    for (const name of names ?? []) {
      const id = await this.get(name);
      if (id !== null && !ids.includes(id)) ids.push(id);
    }
    return ids;
  }
}
