import { TEXT } from '../texts';
import { AlertIcon } from '../ui/icons';

export function ErrorCard({ text, onDismiss }: { text: string; onDismiss: (hadFocus: boolean) => void }) {
  return (
    <section class="card p-6 border-red-200 bg-red-50" aria-live="polite" data-card="error">
      <div class="flex items-start gap-3">
        <div class="size-9 shrink-0 rounded-full bg-red-100 flex items-center justify-center">
          <AlertIcon class="size-5 text-red-600" />
        </div>
        <div class="flex-1 min-w-0">
          <p class="text-sm font-semibold text-red-800 mb-1">{TEXT.errorTitle}</p>
          <p class="text-sm text-red-700 leading-relaxed wrap-anywhere" data-error-text>
            {text}
          </p>
          <button
            type="button"
            class="mt-3 text-xs text-red-700 underline underline-offset-2 hover:text-red-900"
            onClick={(e) => onDismiss(document.activeElement === e.currentTarget)}
          >
            {TEXT.errorDismiss}
          </button>
        </div>
      </div>
    </section>
  );
}
