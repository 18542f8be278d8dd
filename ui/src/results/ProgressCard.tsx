import { TEXT } from '../texts';
import { LoaderIcon } from '../ui/icons';

type Mark = 'done' | 'current' | 'pending';

const markOf = (index: number, stage: number): Mark =>
  stage > index ? 'done' : stage === index ? 'current' : 'pending';

const MARKER_CLASS: Record<Mark, string> = {
  done: 'bg-emerald-500 text-white',
  current: 'bg-brand-600 text-white',
  pending: 'bg-slate-200 text-slate-500',
};

const LABEL_CLASS: Record<Mark, string> = {
  done: 'text-slate-600 line-through',
  current: 'text-brand-800 font-medium',
  pending: 'text-slate-500',
};

export function ProgressCard({ stage }: { stage: number }) {
  return (
    <section class="card p-8" aria-live="polite" data-card="progress">
      <div class="flex items-center gap-3 mb-5">
        <LoaderIcon class="size-6 text-brand-600" />
        <div>
          <p class="text-base font-semibold text-brand-800">{TEXT.progressTitle}</p>
          <p class="text-xs text-slate-500 mt-0.5">{TEXT.progressHint}</p>
        </div>
      </div>
      <ol class="text-sm flex flex-col gap-2.5">
        {TEXT.stages.map((label, index) => {
          const mark = markOf(index, stage);
          return (
            <li key={label} class="flex items-center gap-3" data-mark={mark}>
              <span
                class={`size-5 shrink-0 rounded-full flex items-center justify-center text-[10px] font-bold ${MARKER_CLASS[mark]}`}
                aria-hidden="true"
              >
                {mark === 'done' ? '\u2713' : index + 1}
              </span>
              <span class="flex items-center">
                <span class={LABEL_CLASS[mark]}>{label}</span>
                {mark === 'current' && <LoaderIcon class="size-3.5 text-brand-600 ml-1" />}
              </span>
            </li>
          );
        })}
      </ol>
    </section>
  );
}
