// The right column's state; every transition is one pure function so each outcome is a
// single display update.
export interface GenerationState {
  busy: boolean;
  stage: number;
  result: unknown;
  hasResult: boolean;
  error: string | null;
}

export const INITIAL_GENERATION: GenerationState = {
  busy: false,
  stage: 0,
  result: null,
  hasResult: false,
  error: null,
};

// Stage k+1 becomes current this many milliseconds after the request starts.
export const STAGE_DELAYS_MS: readonly number[] = [2500, 8000, 18000];
export const FINAL_STAGE = 4;

// An empty text counts as no error: it would only show an empty card.
const asErrorText = (text: string): string | null => (text === '' ? null : text);

export const clearError = (s: GenerationState): GenerationState => ({ ...s, error: null });

export const checkFailed = (s: GenerationState, message: string): GenerationState => ({
  ...s,
  error: asErrorText(message),
});

export const startRequest = (s: GenerationState): GenerationState => ({
  ...s,
  busy: true,
  stage: 0,
  result: null,
  hasResult: false,
  error: null,
});

export const reachStage = (s: GenerationState, stage: number): GenerationState =>
  s.busy ? { ...s, stage } : s;

export const succeed = (s: GenerationState, answer: unknown): GenerationState => ({
  ...s,
  busy: false,
  stage: FINAL_STAGE,
  result: answer,
  hasResult: true,
});

export const fail = (s: GenerationState, errorText: string): GenerationState => ({
  ...s,
  busy: false,
  error: asErrorText(errorText),
});

export interface ColumnCards {
  empty: boolean;
  progress: boolean;
  error: boolean;
  result: boolean;
}

export function visibleCards(s: GenerationState): ColumnCards {
  return {
    empty: !s.hasResult && !s.busy && s.error === null,
    progress: s.busy,
    error: s.error !== null && !s.busy,
    result: s.hasResult,
  };
}
