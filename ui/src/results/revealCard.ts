// In the one-column layout the result column starts below the form, often out of sight: a card
// that appears there after a press is scrolled into view, or the press would seem to do nothing.
// Side by side (from 1024px) the column is always visible and nothing moves.
const TWO_COLUMNS = '(min-width: 1024px)';
const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

export function revealCard(card: Element | null | undefined) {
  if (!card || window.matchMedia(TWO_COLUMNS).matches) return;
  const instant = window.matchMedia(REDUCED_MOTION).matches;
  card.scrollIntoView({ block: 'nearest', behavior: instant ? 'auto' : 'smooth' });
}
