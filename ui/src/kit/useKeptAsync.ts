// useAsync whose results are kept by key for as long as the scope stays the same (say the data
// version): a key asked for again is answered from memory, at once, instead of loading again.
// What it answers always belongs to the key asked for: while a key is read, another key's result
// never stands in for it (a view would draw one period's figures under another's heading), though
// the same key's result from an earlier scope does until the new one is in.

import { useRef } from "preact/hooks";
import { useAsync } from "./useAsync";

const sameScope = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((v, i) => Object.is(v, b[i]));

/** Undefined while `wanted` is false and until the key's first result arrives. */
export function useKeptAsync<T>(loader: () => Promise<T>, scope: readonly unknown[], key: string, wanted = true): T | undefined {
  const kept = useRef({ scope, results: new Map<string, T>() });
  if (!sameScope(kept.current.scope, scope)) kept.current = { scope, results: new Map() };
  const results = kept.current.results;
  const loaded = useAsync(async () => {
    if (!wanted) return undefined;
    if (!results.has(key)) results.set(key, await loader());
    return { key, value: results.get(key) as T };
  }, [...scope, key, wanted]);
  if (!wanted) return undefined;
  if (results.has(key)) return results.get(key);
  return loaded?.key === key ? loaded.value : undefined;
}
