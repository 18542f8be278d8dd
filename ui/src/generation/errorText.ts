import { TEXT } from '../texts';

// The native commands reject with plain strings; anything else is shown through its
// `message` when it has one.
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (message !== undefined && message !== null) return typeof message === 'string' ? message : String(message);
  }
  return TEXT.errorFallback;
}
