// Finds or creates rows by name (payees, tags) inside one bulk job: names are matched by their keys
// (the first stored of a key is the one found), and a new name is queued on the job's BulkWriter
// with an explicit id.

import type { BulkWriter } from "./bulkWriter";
import { nameKey, storedName } from "./nameKey";

export class NameIdCache {
  private map: Promise<Map<string, number>> | null = null;

  constructor(
    readonly bulk: BulkWriter,
    readonly table = "payees",
  ) {}

  /** The id for a name, queuing its creation when new; null for an empty name. */
  async get(name: string | null | undefined): Promise<number | null> {
    const trimmed = name && storedName(name);
    if (!trimmed) return null;
    this.map ??= this.bulk.db
      .query<{ id: number; name: string }>(`SELECT id, name FROM ${this.table} ORDER BY id`)
      .then((rows) => {
        const ids = new Map<string, number>();
        for (const r of rows) {
          const key = nameKey(r.name);
          if (!ids.has(key)) ids.set(key, r.id);
        }
        return ids;
      });
    const map = await this.map;
    const key = nameKey(trimmed);
    let id = map.get(key);
    if (id === undefined) {
      id = await this.bulk.id(this.table);
      this.bulk.push(`INSERT INTO ${this.table} (id, name) VALUES (?, ?)`, [id, trimmed]);
      map.set(key, id);
    }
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
