import type { GenerationState } from '../generation/generation';
import { visibleCards } from '../generation/generation';
import { readPlanAnswer } from './planAnswer';
import { pdfAddress } from './pdfAddress';
import { openUrl } from '../platform/commands';
import { SERVICE_BASE } from '../platform/serviceBase';
import { EmptyCard } from './EmptyCard';
import { ProgressCard } from './ProgressCard';
import { ErrorCard } from './ErrorCard';
import { ResultCard } from './ResultCard';
import { AlternativesCard } from './AlternativesCard';

export function ResultColumn({ state, onDismissError }: { state: GenerationState; onDismissError: () => void }) {
  const cards = visibleCards(state);
  const plan = cards.result ? readPlanAnswer(state.result) : null;
  const openPdf = () => {
    if (plan?.pdfUrl != null) openUrl(pdfAddress(plan.pdfUrl, SERVICE_BASE));
  };
  return (
    <div class="flex flex-col gap-4 min-w-0">
      {cards.empty && <EmptyCard />}
      {cards.progress && <ProgressCard stage={state.stage} />}
      {cards.error && <ErrorCard text={state.error ?? ''} onDismiss={onDismissError} />}
      {plan && <ResultCard picked={plan.picked} onOpenPdf={openPdf} />}
      {plan && plan.alternatives.length > 0 && <AlternativesCard alternatives={plan.alternatives} />}
    </div>
  );
}
