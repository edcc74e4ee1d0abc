// The "Bills & reminders" page: every schedule with its due state and its Enter, Skip and delete
// buttons, the count and net of what falls due within 30 days, and the suggestions from history.
// Opened for one schedule (a loan's bill), it starts with the focus on that schedule.

import { useCallback, useRef, useState } from "preact/hooks";
import { daysBetween, localToday } from "../../../core/dates";
import { everyLabel } from "../../dueDates";
import { enterRecurring, skipRecurring } from "../../enterRecurring";
import { deleteRecurring, saveRecurring } from "../../recurring";
import { useApp } from "../../../kit/appContext";
import type { ViewProps } from "../../../kit/frameViews";
import { Money } from "../../../kit/Money";
import { dueNote, dueSoon, dueState, dueSoonDays, scheduleCategoryLabel } from "./billRows";
import { ScheduleDialog } from "./ScheduleDialog";
import type { ScheduleStart } from "./scheduleForm";
import { splitCellText } from "../../../register/categoryText";
import { useBillsData } from "./useBillsData";

/** Opened for one schedule (`recurringId`), the page shows it with the focus on its first button. */
export function BillsView({ recurringId }: ViewProps) {
  const { act, notify, accounts, acctName, catPath, fx } = useApp()!;
  const data = useBillsData();
  const [dialog, setDialog] = useState<ScheduleStart | null>(null);
  // Taken once, when its row is first drawn.
  const focusWanted = useRef(recurringId);
  const focusShown = useCallback((button: HTMLButtonElement | null) => {
    if (!button) return;
    button.focus();
    focusWanted.current = undefined;
  }, []);
  if (!data) return null;

  const today = localToday();
  const currencyOf = (accountId: number) => accounts.find((a) => a.id === accountId)?.currency ?? fx.base;
  const soon = dueSoon(data.list.filter((rec) => !data.paidOff.has(rec.id)), today, currencyOf, fx);
  const label = (rec: Parameters<typeof scheduleCategoryLabel>[0]) => scheduleCategoryLabel(rec, acctName, catPath);
  const enter = async (rec: (typeof data.list)[number]) => {
    if (await act((t) => enterRecurring(t, rec.id, rec.next_date), "Enter bill")) notify(`Entered “${rec.payee}” of ${rec.next_date} in ${acctName.get(rec.account_id) ?? "its account"}`);
  };

  return (
    <div class="page bills">
      <div class="page-head">
        <h1 class="title">Bills &amp; reminders</h1>
        <div class="sub">
          {soon.count} due in the next {dueSoonDays} days · net <Money v={soon.net} />
        </div>
        <div class="tools">
          <button class="primary" onClick={() => setDialog({ freq: "monthly", next_date: today })}>
            + Schedule
          </button>
        </div>
      </div>
      <div class="scroll">
        <table class="table bills-table">
          <thead>
            <tr>
              <th>Due</th>
              <th class="payee">Payee</th>
              <th class="account">Account</th>
              <th class="category">Category</th>
              <th>Frequency</th>
              <th class="r">Amount</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {data.list.length === 0 && (
              <tr>
                <td colSpan={7} class="muted">
                  No scheduled transactions yet.
                </td>
              </tr>
            )}
            {data.list.map((rec) => {
              const d = daysBetween(today, rec.next_date);
              const paidOff = data.paidOff.has(rec.id);
              return (
                <tr key={rec.id} class={paidOff ? undefined : dueState(d, rec.remind_days)}>
                  <td class="nowrap">
                    {rec.next_date} <span class="muted small">{paidOff ? "paid off" : dueNote(d)}</span>
                  </td>
                  <ScheduleTexts payee={rec.payee} account={acctName.get(rec.account_id)} category={rec.splits ? splitCellText : label(rec)} />
                  <td>{everyLabel(rec.freq, rec.every)}</td>
                  <td class="r">
                    <Money v={rec.amount} cur={currencyOf(rec.account_id)} />
                  </td>
                  <td class="r nowrap actions">
                    <button class="primary small" ref={rec.id === focusWanted.current ? focusShown : undefined} onClick={() => void enter(rec)}>
                      Enter
                    </button>
                    <button class="small" onClick={() => void act((t) => skipRecurring(t, rec.id, rec.next_date), "Skip bill")}>
                      Skip
                    </button>
                    <button class="ghost small" title="Delete" aria-label="Delete" onClick={() => void act((t) => deleteRecurring(t, rec.id))}>
                      ✕
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {data.suggest.length > 0 && (
          <section class="suggestions">
            <h3>Suggested from your history</h3>
            <p class="muted small">QIF exports don’t carry Quicken’s scheduled transactions; these repeat regularly in your data.</p>
            <table class="table compact">
              <tbody>
                {data.suggest.map((s) => (
                  <tr key={`${s.account_id}:${s.payee}`}>
                    <ScheduleTexts payee={s.payee} account={acctName.get(s.account_id)} category={label(s)} />
                    <td>{s.freq}</td>
                    <td class="nowrap">next {s.next_date}</td>
                    <td class="r">
                      <Money v={s.amount} cur={currencyOf(s.account_id)} />
                    </td>
                    <td class="r">
                      <button class="small" onClick={() => void act((t) => saveRecurring(t, s))}>
                        Add
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        )}
      </div>
      {dialog && <ScheduleDialog initial={dialog} onClose={() => setDialog(null)} />}
    </div>
  );
}

/** A schedule's payee, account and category, each cut to its column with its whole text as its title. */
function ScheduleTexts({ payee, account, category }: { payee: string; account?: string; category: string }) {
  return (
    <>
      <td class="payee cut" title={payee}>
        {payee}
      </td>
      <td class="account cut" title={account}>
        {account}
      </td>
      <td class="category muted cut" title={category}>
        {category}
      </td>
    </>
  );
}
