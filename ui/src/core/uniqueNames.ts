// Names that must be unique (ignoring case) are kept so by the engine, whose refusal names only the
// constraint ("UNIQUE constraint failed: accounts.name"). The writers of such names say in the
// person's words what is wrong, in place of the engine's text.

const uniqueNames = {
  accounts: { noun: "An account", constraint: "accounts.name" },
  categories: { noun: "A category", constraint: "index 'categories_name'" },
};

export type UniquelyNamed = keyof typeof uniqueNames;

/** Runs a write that stores `name` in `table`; a refusal of a taken name is told in words. */
export async function writeUniqueName<T>(table: UniquelyNamed, name: string, write: () => Promise<T>): Promise<T> {
  try {
    return await write();
  } catch (failure) {
    const engine = failure instanceof Error ? failure.message : String(failure);
    const { noun, constraint } = uniqueNames[table];
    if (!engine.includes(`UNIQUE constraint failed: ${constraint}`)) throw failure;
    throw new Error(`${noun} named ${name.trim()} already exists`);
  }
}
