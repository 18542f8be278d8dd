import { invoke } from './bridge';
import type { PlanPayload } from '../plan/payload';

export const generatePlan = (payload: PlanPayload): Promise<unknown> => invoke('generate_plan', { payload });
export const fetchVersion = (): Promise<unknown> => invoke('fetch_version');
export const fetchOptions = (): Promise<unknown> => invoke('fetch_options');

// The opener's refusals are not the user's concern.
export function openUrl(url: string): void {
  invoke('opener.open_url', { url }).catch(() => undefined);
}
