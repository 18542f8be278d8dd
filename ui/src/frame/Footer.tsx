import { TEXT } from '../texts';

export function Footer({ version }: { version: string }) {
  return <footer class="text-center text-xs text-slate-600 py-2 px-6 wrap-anywhere">{TEXT.footer(version)}</footer>;
}
