import { TEXT } from '../texts';

// Figures are shown as the answer gives them: numbers in their shortest round-trip form
// (String does exactly that), texts unchanged, anything else as a dash.
export function displayFigure(value: unknown): string {
  if (typeof value === 'number') return String(value);
  if (typeof value === 'string') return value;
  return TEXT.missingFigure;
}

// Rounds the exact binary value to one decimal, halves away from zero. toFixed works on the
// exact value of the double and picks the larger magnitude on a tie; from 1e21 on it switches
// to exponent form, but such doubles are whole numbers, so BigInt writes them exactly.
export function oneDecimal(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  if (Math.abs(value) >= 1e21) return `${BigInt(value).toString()}.0`;
  return value.toFixed(1);
}

export function displayRated(value: unknown): string {
  return typeof value === 'number' ? oneDecimal(value) : TEXT.missingFigure;
}
