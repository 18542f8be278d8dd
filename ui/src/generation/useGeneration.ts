import { useEffect, useRef, useState } from 'preact/hooks';
import type { FormRecord } from '../plan/formRecord';
import { buildPayload } from '../plan/payload';
import * as gen from './generation';
import { generatePlan } from '../platform/commands';
import { errorText } from './errorText';

// Runs the generate action: checks, stage timers, the call and its outcome, each outcome
// applied as one state update so progress and result never show together.
export function useGeneration() {
  const [state, setState] = useState<gen.GenerationState>(gen.INITIAL_GENERATION);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  // One request at a time: the disabled button only takes effect after a render, so two
  // presses within one task would otherwise both start a call.
  const inFlight = useRef(false);
  // Counts the presses and outcomes that put a new card at the head of the result column, so
  // that the column can bring it into view.
  const [reveal, setReveal] = useState(0);
  const bumpReveal = () => setReveal((n) => n + 1);

  const cancelTimers = () => {
    timers.current.forEach(clearTimeout);
    timers.current = [];
  };
  useEffect(() => cancelTimers, []);

  const generate = (form: FormRecord) => {
    if (inFlight.current) return;
    const built = buildPayload(form);
    if (!built.ok) {
      setState((s) => gen.checkFailed(s, built.message));
      bumpReveal();
      return;
    }
    inFlight.current = true;
    setState(gen.startRequest);
    bumpReveal();
    cancelTimers();
    timers.current = gen.STAGE_DELAYS_MS.map((delay, i) =>
      setTimeout(() => setState((s) => gen.reachStage(s, i + 1)), delay),
    );
    generatePlan(built.payload).then(
      (answer) => {
        inFlight.current = false;
        cancelTimers();
        setState((s) => gen.succeed(s, answer));
        bumpReveal();
      },
      (reason: unknown) => {
        inFlight.current = false;
        cancelTimers();
        setState((s) => gen.fail(s, errorText(reason)));
        bumpReveal();
      },
    );
  };

  const dismissError = () => setState(gen.clearError);

  return { state, reveal, generate, dismissError };
}
