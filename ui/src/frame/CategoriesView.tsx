// The categories page: add a path ("Parent:Child"), rename one level in place, delete a subtree.

import { useState } from "preact/hooks";
import { categorySplitCounts, deleteCategory, ensureCategoryPath, renameCategory } from "../core/categories";
import { useApp } from "../kit/appContext";
import { DeleteQuestion } from "../kit/DeleteQuestion";
import { focusOnMount } from "../kit/focusOnMount";
import { useHeldWork } from "../kit/heldWork";
import { useAsync } from "../kit/useAsync";
import { NameCell } from "../kit/NameCell";
import { keyName } from "../kit/keyName";

export function CategoriesView() {
  const { db, version, cats, act } = useApp()!;
  const [newPath, setNewPath] = useState("");
  const [renaming, setRenaming] = useState<{ id: number; name: string } | null>(null);
  const [deleting, setDeleting] = useState<{ id: number; path: string } | null>(null);
  const counts = useAsync(() => categorySplitCounts(db), [db, version]);

  const add = async () => {
    if (newPath.trim() === "") return false;
    const added = await act((t) => ensureCategoryPath(t, newPath), "Add category");
    if (added) setNewPath("");
    return added;
  };
  useHeldWork("the category you are adding", () => newPath.trim() !== "", add);

  // The name field goes away when the renaming ends; the keyboard goes on from the row's Rename.
  const endRenaming = (row: Element | null) => {
    row?.querySelector<HTMLElement>(".rename")?.focus();
    setRenaming(null);
  };

  const rename = async (row: Element | null) => {
    if (!renaming) return;
    await act((t) => renameCategory(t, renaming.id, renaming.name), "Rename category");
    endRenaming(row);
  };
  const renamed = renaming ? cats.find((c) => c.id === renaming.id) : undefined;
  useHeldWork(`the new name of ${renamed?.path}`, () => renaming !== null && renamed !== undefined && renaming.name !== renamed.name, () => rename(null));

  return (
    <div class="page">
      <div class="page-head">
        <h1 class="title">Categories</h1>
        <div class="sub">Use “Parent:Child” to nest. Top-level “Income” categories count as income.</div>
        <div class="tools">
          <input
            class="new-category"
            placeholder="New category, e.g. Auto:Parking"
            value={newPath}
            onInput={(e) => setNewPath(e.currentTarget.value)}
            onKeyDown={(e) => keyName(e) === "Enter" && void add()}
          />
          <button class="primary" disabled={newPath.trim() === ""} onClick={() => void add()}>
            Add
          </button>
        </div>
      </div>
      <div class="scroll">
        <table class="table compact">
          <thead>
            <tr>
              <th>Category</th>
              <th>Type</th>
              <th class="r">Transactions</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {cats.map((cat) => (
              <tr key={cat.id}>
                <NameCell name={cat.path} indent={cat.path.split(":").length - 1}>
                  {renaming?.id === cat.id ? (
                    <input
                      ref={focusOnMount}
                      aria-label="Category name"
                      value={renaming.name}
                      onInput={(e) => setRenaming({ id: cat.id, name: e.currentTarget.value })}
                      onKeyDown={(e) => {
                        const key = keyName(e);
                        const row = e.currentTarget.closest("tr");
                        if (key === "Enter") void rename(row);
                        else if (key === "Escape") endRenaming(row);
                      }}
                    />
                  ) : (
                    <span onDblClick={() => setRenaming({ id: cat.id, name: cat.name })}>{cat.name}</span>
                  )}
                </NameCell>
                <td>{cat.is_income ? "Income" : "Expense"}</td>
                <td class="r">{counts?.get(cat.id) ?? 0}</td>
                <td class="r nowrap">
                  <button class="ghost small rename" onClick={() => setRenaming({ id: cat.id, name: cat.name })}>
                    Rename
                  </button>
                  <button
                    class="ghost small"
                    title="Transactions become uncategorized"
                    onClick={(e) => {
                      // WebKitGTK leaves the focus where it was (the new category's field, say) when a button is pressed: the
                      // question gives it back here, so that once the row is gone it goes on to the next row, where Ctrl+Z undoes.
                      e.currentTarget.focus();
                      setDeleting({ id: cat.id, path: cat.path });
                    }}
                  >
                    Delete
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {deleting && (
        <DeleteQuestion
          title="Delete category?"
          onClose={() => setDeleting(null)}
          onDelete={() => void act((t) => deleteCategory(t, deleting.id), "Delete category")}
        >
          “{deleting.path}” and its subcategories are deleted; their transactions become uncategorized.
        </DeleteQuestion>
      )}
    </div>
  );
}
