import { useEffect, useRef } from 'preact/hooks';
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
import { revealCard } from './revealCard';

interface Props {
  state: GenerationState;
  // Changes whenever a press or an outcome puts a new card at the head of the column.
  reveal: number;
  // Told whether the dismiss button had the keyboard focus when pressed.
  onDismissError: (hadFocus: boolean) => void;
}

export function ResultColumn({ state, reveal, onDismissError }: Props) {
  const column = useRef<HTMLDivElement>(null);
  // The head card is the one that just appeared: progress, the error, or the result.
  useEffect(() => {
    if (reveal > 0) revealCard(column.current?.firstElementChild);
  }, [reveal]);
  const cards = visibleCards(state);
  const plan = cards.result ? readPlanAnswer(state.result) : null;
  const openPdf = () => {
    if (plan?.pdfUrl != null) openUrl(pdfAddress(plan.pdfUrl, SERVICE_BASE));
  };
  return (
    <div ref={column} class="flex flex-col gap-4 min-w-0">
      {cards.empty && <EmptyCard />}
      {cards.progress && <ProgressCard stage={state.stage} />}
      {cards.error && <ErrorCard text={state.error ?? ''} onDismiss={onDismissError} />}
      {plan && <ResultCard picked={plan.picked} onOpenPdf={openPdf} />}
      {plan && plan.alternatives.length > 0 && <AlternativesCard alternatives={plan.alternatives} />}
    </div>
  );
}
