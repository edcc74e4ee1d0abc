// The CSV step: the account the rows go to, the date format, the header and sign switches, and the
// first rows of the file with a field picker over each column.

import { useMemo } from "preact/hooks";
import type { DateOrder } from "../../core/dates";
import { useApp } from "../../kit/appContext";
import { useSingleFlight } from "../../kit/singleFlight";
import { allPositiveNote, allZeroNote, type CsvField, csvFields, datesTellOrder, everyAmountPositive, everyAmountZero } from "../csvReader";
import { csvColumnField, mapCsvColumn } from "../csvStep";
import type { CsvStepState, ImportFlow } from "./useImportFlow";

const sampleRows = 8;

const dateOrderQuestion = "No date in this file shows whether the day or the month comes first: check the date format.";

const dateFormats: [DateOrder, string][] = [
  ["MDY", "MM/DD/YYYY"],
  ["DMY", "DD/MM/YYYY"],
  ["YMD", "YYYY-MM-DD"],
];

export function CsvStep({ flow, csv }: { flow: ImportFlow; csv: CsvStepState }) {
  const { accounts } = useApp()!;
  const { mapping } = csv;
  const sample = csv.rows.slice(0, sampleRows);
  const columns = Math.max(0, ...sample.map((r) => r.length));
  const preview = useSingleFlight(flow.previewCsv);
  // Read from every row: once per mapping, not on each drawing (a press of Preview draws twice).
  const allPositive = useMemo(() => !mapping.invert && everyAmountPositive(csv.rows, mapping), [csv.rows, mapping]);
  const allZero = useMemo(() => everyAmountZero(csv.rows, mapping), [csv.rows, mapping]);
  const datesTold = useMemo(() => datesTellOrder(csv.rows, mapping), [csv.rows, mapping.date, mapping.hasHeader]);
  const setMapping = (change: Partial<typeof mapping>) => flow.setCsv({ ...csv, mapping: { ...mapping, ...change } });

  return (
    <div class="card csv-step">
      <h3>Map CSV columns</h3>
      <div class="row-flex">
        <label>
          Import into{" "}
          <select
            value={csv.targetId ?? ""}
            onChange={(e) => flow.setCsv({ ...csv, targetId: e.currentTarget.value ? Number(e.currentTarget.value) : null })}
          >
            <option value="">New account…</option>
            {accounts
              .filter((a) => a.type !== "investment")
              .map((a) => (
                <option key={a.id} value={a.id}>
                  {a.name}
                </option>
              ))}
          </select>
        </label>
        <label>
          Date format{" "}
          <select value={mapping.dateOrder} onChange={(e) => setMapping({ dateOrder: e.currentTarget.value as DateOrder })}>
            {dateFormats.map(([order, text]) => (
              <option key={order} value={order}>
                {text}
              </option>
            ))}
          </select>
        </label>
        {!datesTold && <span class="warn-text small">{dateOrderQuestion}</span>}
        <label>
          <input type="checkbox" checked={mapping.hasHeader} onChange={(e) => setMapping({ hasHeader: e.currentTarget.checked })} /> First row is a
          header
        </label>
        <label>
          <input type="checkbox" checked={!!mapping.invert} onChange={(e) => setMapping({ invert: e.currentTarget.checked })} /> Flip signs (card
          exports)
        </label>
        {allPositive && <span class="muted small">{allPositiveNote}</span>}
        {allZero && <span class="warn-text small">{allZeroNote}</span>}
      </div>
      <div class="csv-wrap">
        <table class="table compact">
          <thead>
            <tr>
              {Array.from({ length: columns }, (_, column) => (
                <th key={column}>
                  <select
                    aria-label={`Column ${column + 1}`}
                    value={csvColumnField(mapping, column) ?? ""}
                    onChange={(e) => flow.setCsv({ ...csv, mapping: mapCsvColumn(mapping, column, (e.currentTarget.value || undefined) as CsvField | undefined) })}
                  >
                    <option value="">— ignore —</option>
                    {csvFields.map((field) => (
                      <option key={field} value={field}>
                        {field}
                      </option>
                    ))}
                  </select>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {sample.map((row, i) => (
              <tr key={i} class={i === 0 && mapping.hasHeader ? "skip" : undefined}>
                {Array.from({ length: columns }, (_, column) => (
                  <td key={column}>{row[column] ?? ""}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p>
        <button class="primary" onClick={() => void preview()}>
          Preview
        </button>
      </p>
    </div>
  );
}
