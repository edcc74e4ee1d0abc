// An amount in minor units, formatted in its currency (the frame's base currency by default).

import { formatMoney } from "../core/money";
import { useApp } from "./appContext";

export function Money({ v, cur }: { v: number; cur?: string }) {
  const app = useApp();
  return <span class={v < 0 ? "num neg" : "num"}>{formatMoney(v, cur ?? app?.fx.base ?? "USD")}</span>;
}
