// In place of an investment entry's cash side, which is not edited in the register: a pointer to
// the portfolio (once it exists) and a way to close.

import { useApp } from "../kit/appContext";
import { hasView } from "../kit/frameViews";

export function InvestmentRowNotice({ accountId, onClose }: { accountId: number; onClose: () => void }) {
  const { nav } = useApp()!;
  return (
    <div class="grid editing">
      <span style={{ gridColumn: "1 / 8" }}>
        Investment transaction
        {hasView("investments") && (
          <>
            {" — "}
            <button class="link" onClick={() => nav({ name: "investments", accountId })}>
              edit in Portfolio
            </button>
          </>
        )}
      </span>
      <span class="actions" style={{ gridColumn: "8 / 10" }}>
        <button class="small" onClick={onClose}>
          Close
        </button>
      </span>
    </div>
  );
}
