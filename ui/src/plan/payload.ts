import type { FormRecord } from './formRecord';
import { readMeasure, trimName } from './measure';
import { TEXT } from '../texts';

export interface PlanPayload {
  project_name: string;
  load_t: number;
  radius_m: number;
  lift_height_m: number;
  site_constraint: string;
  scheme: string;
  with_wind: boolean;
  eye_type: string;
  shackle_standard: string;
  rope_type: string;
}

export type PayloadResult = { ok: true; payload: PlanPayload } | { ok: false; message: string };

const isPositive = (value: number): boolean => value > 0;

// Checks run in a fixed order and the first failure wins. An infinite measure passes here;
// it travels as JSON null and the native side rejects it.
export function buildPayload(form: FormRecord): PayloadResult {
  const load = readMeasure(form.load_t);
  const radius = readMeasure(form.radius_m);
  const liftHeight = readMeasure(form.lift_height_m);

  if (trimName(form.project_name) === '') return { ok: false, message: TEXT.needProjectName };
  if (!isPositive(load)) return { ok: false, message: TEXT.needLoad };
  if (!isPositive(radius)) return { ok: false, message: TEXT.needRadius };
  if (!isPositive(liftHeight)) return { ok: false, message: TEXT.needLiftHeight };

  return {
    ok: true,
    payload: {
      project_name: form.project_name,
      load_t: load,
      radius_m: radius,
      lift_height_m: liftHeight,
      site_constraint: form.site_constraint,
      scheme: form.scheme,
      with_wind: form.with_wind,
      eye_type: form.eye_type,
      shackle_standard: form.shackle_standard,
      rope_type: form.rope_type,
    },
  };
}
