import type { PickedView } from './planAnswer';
import { TEXT } from '../texts';
import { CheckIcon, DownloadIcon } from '../ui/icons';

function FigureTile({ label, value, accent }: { label: string; value: string; accent?: boolean }) {
  return (
    <div class="min-w-0 rounded-lg border border-slate-200 bg-slate-50 px-3 py-2.5">
      <p class="text-[10px] text-slate-500 tracking-wide uppercase">{label}</p>
      <p class={`text-lg font-bold mt-0.5 wrap-anywhere ${accent ? 'text-accent-500' : 'text-brand-800'}`}>{value}</p>
    </div>
  );
}

export function ResultCard({ picked, onOpenPdf }: { picked: PickedView; onOpenPdf: () => void }) {
  return (
    <section class="card p-6" data-card="result">
      <div class="flex items-start justify-between gap-3 mb-4">
        <div class="min-w-0">
          <p class="text-xs text-slate-500 tracking-wide">{TEXT.pickedCaption}</p>
          <h2 class="text-xl font-bold text-brand-800 mt-1 wrap-anywhere">{picked.title}</h2>
          <p class="text-xs text-slate-500 mt-1 wrap-anywhere">{picked.type}</p>
        </div>
        <p class="flex items-center gap-1 shrink-0 text-emerald-700 text-sm font-semibold">
          <CheckIcon class="size-4" />
          <span>{TEXT.checkPassed}</span>
        </p>
      </div>
      <div class="grid grid-cols-2 md:grid-cols-4 gap-3 text-sm">
        <FigureTile label={TEXT.figureMaxLift} value={`${picked.maxLift} t`} />
        <FigureTile label={TEXT.figureBoom} value={`${picked.boom} m`} />
        <FigureTile label={TEXT.figureRated} value={`${picked.rated} t`} />
        <FigureTile label={TEXT.figureMargin} value={`${picked.margin}%`} accent />
      </div>
      <button type="button" class="btn-primary w-full mt-5" onClick={onOpenPdf}>
        <DownloadIcon class="size-4" />
        <span>{TEXT.openPdf}</span>
      </button>
    </section>
  );
}
