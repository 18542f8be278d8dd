import { TEXT } from '../texts';

// Only the `latest` text of the version answer matters to the page.
export function latestOf(answer: unknown): string | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const latest = (answer as { latest?: unknown }).latest;
  return typeof latest === 'string' ? latest : null;
}

// Compared as plain text: any difference, an older version too, shows the badge.
export function badgeVersion(answer: unknown): string | null {
  const latest = latestOf(answer);
  return latest !== null && latest !== '' && latest !== TEXT.clientVersion ? latest : null;
}

export function footerVersion(answer: unknown): string {
  return latestOf(answer) ?? TEXT.clientVersion;
}
