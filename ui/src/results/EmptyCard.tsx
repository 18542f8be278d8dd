import { TEXT } from '../texts';
import { SendIcon } from '../ui/icons';

export function EmptyCard() {
  return (
    <section class="card p-10 flex flex-col items-center text-center text-slate-500" data-card="empty">
      <div class="size-14 rounded-full bg-brand-50 flex items-center justify-center mb-3">
        <SendIcon class="size-6 text-brand-600" />
      </div>
      <p class="text-base font-medium text-slate-700">{TEXT.emptyTitle}</p>
      <p class="text-sm mt-1 max-w-80 text-slate-500">
        <span>{TEXT.emptyHintBefore}</span>
        <span>"{TEXT.generate}"</span>
        <span>{TEXT.emptyHintAfter}</span>
      </p>
      <ul class="mt-4 text-xs text-slate-500 flex flex-col gap-1 w-full max-w-80 mx-auto text-left">
        {TEXT.emptyPoints.map((point) => (
          <li key={point}>{point}</li>
        ))}
      </ul>
    </section>
  );
}
