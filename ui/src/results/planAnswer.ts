import { displayFigure, displayRated } from './display';

// The service's crane data pass through the native side unchecked, so every member is read
// defensively: a missing or odd member shows as a dash instead of breaking the page.
export interface PickedView {
  title: string;
  type: string;
  maxLift: string;
  boom: string;
  rated: string;
  margin: string;
}

export interface AlternativeView {
  manufacturer: string;
  model: string;
  maxLift: string;
  margin: string;
}

export interface PlanView {
  pdfUrl: string | null;
  picked: PickedView;
  alternatives: AlternativeView[];
}

type Members = Record<string, unknown>;

const membersOf = (value: unknown): Members =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Members) : {};

function titleOf(picked: Members): string {
  const parts = [picked.manufacturer, picked.model]
    .filter((part) => typeof part === 'string' || typeof part === 'number')
    .map(displayFigure);
  return parts.length > 0 ? parts.join(' ') : displayFigure(undefined);
}

export function readPlanAnswer(answer: unknown): PlanView {
  const plan = membersOf(answer);
  const picked = membersOf(plan.picked);
  const alternatives = Array.isArray(plan.alternatives) ? plan.alternatives : [];
  return {
    pdfUrl: typeof plan.pdf_url === 'string' ? plan.pdf_url : null,
    picked: {
      title: titleOf(picked),
      type: displayFigure(picked.type),
      maxLift: displayFigure(picked.max_lift_t),
      boom: displayFigure(picked.chosen_boom_m),
      rated: displayRated(picked.rated_at_r_t),
      margin: displayFigure(picked.safety_margin_pct),
    },
    alternatives: alternatives.map((item) => {
      const alt = membersOf(item);
      return {
        manufacturer: displayFigure(alt.manufacturer),
        model: displayFigure(alt.model),
        maxLift: displayFigure(alt.max_lift_t),
        margin: displayFigure(alt.margin_pct),
      };
    }),
  };
}
