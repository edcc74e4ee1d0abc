// The import rules in Settings: the rules in the order they are tried, each deletable, and a last
// row that adds a rule at the end.

import { useState } from "preact/hooks";
import { deleteRule, listRules, type RuleMatch, saveRule } from "../import/importRules";
import { useApp } from "../kit/appContext";
import { useAsync } from "../kit/useAsync";
import { useHeldForm } from "../kit/heldWork";
import { NameCell } from "../kit/NameCell";

const ruleMatchLabels: Readonly<Record<RuleMatch, string>> = {
  contains: "contains",
  starts: "starts with",
  equals: "is exactly",
};

const blankRule = { match: "contains" as RuleMatch, pattern: "", rename: "", category_id: null as number | null, tags: "" };

export function ImportRulesCard() {
  const { db, version, cats, catPath, act } = useApp()!;
  const rules = useAsync(() => listRules(db), [db, version]) ?? [];
  const [rule, setRule] = useState(blankRule);
  const edit = (change: Partial<typeof blankRule>) => setRule((r) => ({ ...r, ...change }));

  const add = async () => {
    const added = await act((t) => saveRule(t, { ...rule, sort: rules.length }), "Add rule");
    if (added) setRule(blankRule);
    return added;
  };
  useHeldForm("the import rule you are adding", rule, blankRule, add);

  return (
    <div class="card">
      <h3>Import rules</h3>
      <p class="muted small">
        When an imported transaction's payee matches, rename the payee, set a category (only if the file didn't have one) and add tags. The first
        matching rule wins.
      </p>
      <table class="table compact rules">
        <thead>
          <tr>
            <th>If payee</th>
            <th>Text</th>
            <th>Rename to</th>
            <th>Category</th>
            <th>Tags</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rules.map((r) => (
            <tr key={r.id}>
              <td>{ruleMatchLabels[r.match]}</td>
              <NameCell name={r.pattern}>
                <code>{r.pattern}</code>
              </NameCell>
              <NameCell name={r.rename ?? ""} />
              <NameCell name={r.category_id !== null ? (catPath.get(r.category_id) ?? "") : ""} />
              <NameCell name={r.tags ?? ""} />
              <td class="r">
                <button class="ghost small" onClick={() => void act((t) => deleteRule(t, r.id), "Delete rule")}>
                  Delete
                </button>
              </td>
            </tr>
          ))}
          <tr>
            <td>
              <select aria-label="Rule kind" value={rule.match} onChange={(e) => edit({ match: e.currentTarget.value as RuleMatch })}>
                {Object.entries(ruleMatchLabels).map(([match, text]) => (
                  <option key={match} value={match}>
                    {text}
                  </option>
                ))}
              </select>
            </td>
            <td>
              <input aria-label="Rule text" placeholder="e.g. AMZN" value={rule.pattern} onInput={(e) => edit({ pattern: e.currentTarget.value })} />
            </td>
            <td>
              <input aria-label="Rename to" placeholder="(optional)" value={rule.rename} onInput={(e) => edit({ rename: e.currentTarget.value })} />
            </td>
            <td>
              <select
                class="category"
                aria-label="Rule category"
                value={rule.category_id ?? ""}
                onChange={(e) => edit({ category_id: e.currentTarget.value ? Number(e.currentTarget.value) : null })}
              >
                <option value="">(none)</option>
                {cats.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.path}
                  </option>
                ))}
              </select>
            </td>
            <td>
              <input aria-label="Rule tags" placeholder="tag, tag" value={rule.tags} onInput={(e) => edit({ tags: e.currentTarget.value })} />
            </td>
            <td class="r">
              <button class="primary small" onClick={() => void add()}>
                Add rule
              </button>
            </td>
          </tr>
        </tbody>
      </table>
    </div>
  );
}
