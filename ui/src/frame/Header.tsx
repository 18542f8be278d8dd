import { TEXT } from '../texts';

export function Header({ badge }: { badge: string | null }) {
  return (
    <header class="vexo-window flex items-center justify-between gap-4 px-5 py-3 bg-brand-800 text-white text-sm">
      <div class="flex shrink-0 items-center gap-2">
        <span class="size-2 rounded-full bg-emerald-400" aria-hidden="true" />
        <span class="font-semibold tracking-wide">{TEXT.productName}</span>
      </div>
      <div class="vexo-nowindow flex min-w-0 items-center gap-4 text-xs">
        {badge !== null && (
          <span class="vexo-nowindow min-w-0 wrap-anywhere px-2 py-0.5 rounded bg-badge text-blue-100 text-[10px]" data-badge>
            {TEXT.newVersionBadge(badge)}
          </span>
        )}
      </div>
    </header>
  );
}
