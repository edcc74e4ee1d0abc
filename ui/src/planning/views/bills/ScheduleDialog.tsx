// "Schedule a bill or deposit": a new schedule in any account, with a category or [Account] for a
// transfer. A refused save keeps what was typed.

import { useMemo, useState } from "preact/hooks";
import { localToday } from "../../../core/dates";
import { billFrequencies, type BillFreq } from "../../dueDates";
import { useApp } from "../../../kit/appContext";
import { focusOnMount } from "../../../kit/focusOnMount";
import { Modal } from "../../../kit/Modal";
import { SuggestionInput } from "../../../kit/SuggestionInput";
import { useHeldForm } from "../../../kit/heldWork";
import { useSingleFlight } from "../../../kit/singleFlight";
import { saveScheduleForm, scheduleFormStart, type ScheduleForm, type ScheduleStart } from "./scheduleForm";

interface ScheduleDialogProps {
  initial: ScheduleStart;
  onClose: () => void;
}

export function ScheduleDialog({ initial, onClose }: ScheduleDialogProps) {
  const { accounts, cats, act } = useApp()!;
  const [start] = useState<ScheduleForm>(() => scheduleFormStart(accounts, initial, localToday()));
  const [form, setForm] = useState(start);
  const patch = (changes: Partial<ScheduleForm>) => setForm((f) => ({ ...f, ...changes }));
  const text = (key: keyof ScheduleForm) => ({
    value: form[key],
    onInput: (e: Event) => patch({ [key]: (e.currentTarget as HTMLInputElement).value }),
  });

  const targets = useMemo(() => [...cats.map((c) => ({ value: c.path })), ...accounts.map((a) => ({ value: `[${a.name}]` }))], [cats, accounts]);

  const save = useSingleFlight(async () => {
    if (await act((t) => saveScheduleForm(t, form, accounts))) onClose();
  });
  const holdsWork = useHeldForm("the schedule you are filling in", form, start, save);

  return (
    <Modal title="Schedule a bill or deposit" onClose={onClose} holdsWork={holdsWork}>
      <div class="form cols">
        <label>
          Account
          <select aria-label="Account" value={form.account} onChange={(e) => patch({ account: e.currentTarget.value })}>
            {accounts.map((a) => (
              <option key={a.id} value={String(a.id)}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          Payee
          <input ref={focusOnMount} {...text("payee")} />
        </label>
        <label>
          Category or [Account]
          <SuggestionInput value={form.category} suggestions={targets} onText={(category) => patch({ category })} />
        </label>
        <label>
          Amount (negative = payment)
          <input placeholder="-79.99" {...text("amount")} />
        </label>
        <label>
          Frequency
          <select aria-label="Frequency" value={form.freq} onChange={(e) => patch({ freq: e.currentTarget.value as BillFreq })}>
            {billFrequencies.map((f) => (
              <option key={f} value={f}>
                {f}
              </option>
            ))}
          </select>
        </label>
        <label>
          Repeat every (periods)
          <input aria-label="Repeat every" placeholder="1" {...text("every")} />
        </label>
        <label>
          Next due
          <input {...text("next")} />
        </label>
        <label>
          Remind days before
          <input {...text("remind")} />
        </label>
      </div>
      <footer>
        <button onClick={onClose}>Cancel</button>
        <button class="primary" onClick={() => void save()}>
          Save
        </button>
      </footer>
    </Modal>
  );
}
