import { useRef, useState } from 'preact/hooks';
import { INITIAL_FORM, type FormRecord } from './plan/formRecord';
import { PlanForm } from './plan/PlanForm';
import { useGeneration } from './generation/useGeneration';
import { ResultColumn } from './results/ResultColumn';
import { Header } from './frame/Header';
import { Footer } from './frame/Footer';
import { useStartupQueries } from './frame/useStartupQueries';
import { badgeVersion, footerVersion } from './frame/version';

export function App() {
  const [form, setForm] = useState<FormRecord>(INITIAL_FORM);
  const { state, reveal, generate, dismissError } = useGeneration();
  const { versionAnswer } = useStartupQueries();
  const edit = (change: Partial<FormRecord>) => setForm((f) => ({ ...f, ...change }));
  const generateButton = useRef<HTMLButtonElement>(null);
  // The dismiss button goes away with its card; a keyboard user carries on at the generate
  // button ("修改参数重试") instead of at the top of the document.
  const dismiss = (hadFocus: boolean) => {
    dismissError();
    if (hadFocus) generateButton.current?.focus();
  };
  return (
    <div class="h-full flex flex-col">
      <Header badge={badgeVersion(versionAnswer)} />
      <main class="flex-1 min-h-0 overflow-y-auto">
        <div class="max-w-[72rem] mx-auto p-6 grid gap-6 grid-cols-1 lg:grid-cols-[380px_minmax(0,1fr)]">
          <PlanForm
            form={form}
            busy={state.busy}
            buttonRef={generateButton}
            onEdit={edit}
            onGenerate={() => generate(form)}
          />
          <ResultColumn state={state} reveal={reveal} onDismissError={dismiss} />
        </div>
      </main>
      <Footer version={footerVersion(versionAnswer)} />
    </div>
  );
}
