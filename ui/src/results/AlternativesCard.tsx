import type { AlternativeView } from './planAnswer';
import { TEXT } from '../texts';

export function AlternativesCard({ alternatives }: { alternatives: AlternativeView[] }) {
  return (
    <section class="card p-5" data-card="alternatives">
      <h3 class="text-sm font-semibold text-brand-800 mb-3">{TEXT.alternativesHeading(alternatives.length)}</h3>
      <ul class="flex flex-col gap-2">
        {alternatives.map((alt, index) => (
          // Position, not model: a repeated or missing model must not confuse the list.
          <li key={index} class="flex items-center justify-between gap-3 rounded-lg bg-slate-50 px-3 py-2 text-sm">
            <span class="text-slate-700 min-w-0 wrap-anywhere">
              <span class="font-medium">{alt.manufacturer}</span> {alt.model}
            </span>
            <span class="text-xs text-slate-500 shrink-0 max-w-1/2 text-right wrap-anywhere">{TEXT.alternativeFigures(alt.maxLift, alt.margin)}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
