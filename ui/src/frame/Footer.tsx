import { TEXT } from '../texts';

export function Footer({ version }: { version: string }) {
  return <footer class="text-center text-xs text-slate-400 py-2">{TEXT.footer(version)}</footer>;
}
