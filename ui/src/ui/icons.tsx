import type { ComponentChildren } from 'preact';

// Line icons on a 24-unit grid; the size comes from the caller's classes.
function LineIcon({ class: className, children }: { class: string; children: ComponentChildren }) {
  return (
    <svg
      class={className}
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

interface IconProps {
  class: string;
}

export const SendIcon = ({ class: c }: IconProps) => (
  <LineIcon class={c}>
    <path d="M14.536 21.686a.5.5 0 0 0 .937-.024l6.5-19a.496.496 0 0 0-.635-.635l-19 6.5a.5.5 0 0 0-.024.937l7.93 3.18a2 2 0 0 1 1.112 1.11z" />
    <path d="m21.854 2.147-10.94 10.939" />
  </LineIcon>
);

// Always spinning: the spin is part of the icon, not of its callers.
export const LoaderIcon = ({ class: c }: IconProps) => (
  <LineIcon class={`animate-spin ${c}`}>
    <path d="M21 12a9 9 0 1 1-6.219-8.56" />
  </LineIcon>
);

export const AlertIcon = ({ class: c }: IconProps) => (
  <LineIcon class={c}>
    <circle cx="12" cy="12" r="10" />
    <path d="M12 8v4M12 16h.01" />
  </LineIcon>
);

export const CheckIcon = ({ class: c }: IconProps) => (
  <LineIcon class={c}>
    <circle cx="12" cy="12" r="10" />
    <path d="m16 9-5.5 5.5L8 12" />
  </LineIcon>
);

export const DownloadIcon = ({ class: c }: IconProps) => (
  <LineIcon class={c}>
    <path d="M12 15V3M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <path d="m7 10 5 5 5-5" />
  </LineIcon>
);
