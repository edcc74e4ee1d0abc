// The demonstration data's only source of chance: the published Mulberry32 generator, so that one
// seed always gives the same draws, in every engine, bit for bit.

import { roundHalfUp } from "../../core/money";

/** Draws from 0 up to but not including 1. */
export type Draw = () => number;

export function seededRandom(seed: number): Draw {
  let state = seed | 0;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t = ((t + Math.imul(t ^ (t >>> 7), t | 61)) | 0) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** An amount in hundredths from lo to hi whole units. */
export function demoAmount(draw: Draw, lo: number, hi: number): number {
  return roundHalfUp((lo + draw() * (hi - lo)) * 100);
}

export function demoPick<T>(draw: Draw, list: readonly T[]): T {
  return list[Math.floor(draw() * list.length)];
}
