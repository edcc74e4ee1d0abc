// The date the demonstration data is built around. The address may name one ("?today=2024-06-30");
// anything that is not a real date written exactly so is ignored for the local date.

import { isDateText, localToday } from "../../core/dates";

export function demoToday(requested: string | null): string {
  return requested !== null && isDateText(requested) ? requested : localToday();
}
