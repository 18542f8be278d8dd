import { useState } from 'preact/hooks';
import type { Ref } from 'preact';
import type { FormRecord, Option } from './formRecord';
import { EYE_TYPE_OPTIONS, ROPE_OPTIONS, SCHEME_OPTIONS, SHACKLE_OPTIONS } from './formRecord';
import { TEXT } from '../texts';
import { LoaderIcon, SendIcon } from '../ui/icons';

type TextKey = 'project_name' | 'load_t' | 'radius_m' | 'lift_height_m' | 'site_constraint';
type ChoiceKey = 'scheme' | 'eye_type' | 'shackle_standard' | 'rope_type';

interface Props {
  form: FormRecord;
  busy: boolean;
  buttonRef: Ref<HTMLButtonElement>;
  onEdit: (change: Partial<FormRecord>) => void;
  onGenerate: () => void;
}

const fieldId = (key: keyof FormRecord) => `field-${key}`;

function TextField(props: {
  name: TextKey;
  caption: string;
  form: FormRecord;
  onEdit: Props['onEdit'];
  placeholder?: string;
  measure?: boolean;
}) {
  const { name, caption, form, onEdit, placeholder, measure } = props;
  return (
    <div>
      <label class="field-label" for={fieldId(name)}>
        {caption}
      </label>
      <input
        id={fieldId(name)}
        class="field-input"
        type="text"
        value={form[name]}
        placeholder={placeholder}
        inputMode={measure ? 'decimal' : undefined}
        autocomplete="off"
        onInput={(e) => onEdit({ [name]: e.currentTarget.value })}
      />
    </div>
  );
}

function ChoiceField(props: {
  name: ChoiceKey;
  caption: string;
  options: readonly Option[];
  form: FormRecord;
  onEdit: Props['onEdit'];
}) {
  const { name, caption, options, form, onEdit } = props;
  return (
    <div>
      <label class="field-label" for={fieldId(name)}>
        {caption}
      </label>
      <select
        id={fieldId(name)}
        class="field-input"
        value={form[name]}
        onChange={(e) => onEdit({ [name]: e.currentTarget.value })}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function PlanForm({ form, busy, buttonRef, onEdit, onGenerate }: Props) {
  const [advanced, setAdvanced] = useState(false);
  const fieldProps = { form, onEdit };
  return (
    <section class="card p-6 self-start" aria-labelledby="form-title">
      <h2 id="form-title" class="text-base font-bold text-brand-800 mb-1">
        {TEXT.formTitle}
      </h2>
      <p class="text-xs text-slate-500 mb-5">{TEXT.formSubtitle}</p>
      <div class="flex flex-col gap-4">
        <TextField name="project_name" caption={TEXT.projectName} placeholder={TEXT.projectNamePlaceholder} {...fieldProps} />
        <div class="grid grid-cols-2 gap-3">
          <TextField name="load_t" caption={TEXT.load} measure {...fieldProps} />
          <TextField name="radius_m" caption={TEXT.radius} measure {...fieldProps} />
        </div>
        <TextField name="lift_height_m" caption={TEXT.liftHeight} measure {...fieldProps} />
        <TextField
          name="site_constraint"
          caption={TEXT.siteConstraint}
          placeholder={TEXT.siteConstraintPlaceholder}
          {...fieldProps}
        />
        <ChoiceField name="scheme" caption={TEXT.scheme} options={SCHEME_OPTIONS} {...fieldProps} />
        <button
          type="button"
          class="self-start text-xs text-brand-600 hover:text-brand-700 underline underline-offset-2"
          aria-expanded={advanced}
          onClick={() => setAdvanced(!advanced)}
        >
          {advanced ? TEXT.advancedHide : TEXT.advancedShow}
        </button>
        {advanced && (
          <div id="advanced-section" class="flex flex-col gap-3 border-l-2 border-brand-100 pl-3">
            <ChoiceField name="eye_type" caption={TEXT.eyeType} options={EYE_TYPE_OPTIONS} {...fieldProps} />
            <ChoiceField name="shackle_standard" caption={TEXT.shackleStandard} options={SHACKLE_OPTIONS} {...fieldProps} />
            <ChoiceField name="rope_type" caption={TEXT.ropeType} options={ROPE_OPTIONS} {...fieldProps} />
            <label class="flex items-center gap-2 text-sm text-slate-700">
              <input
                id={fieldId('with_wind')}
                type="checkbox"
                checked={form.with_wind}
                onChange={(e) => onEdit({ with_wind: e.currentTarget.checked })}
              />
              {TEXT.withWind}
            </label>
          </div>
        )}
        {/* Disabled by aria-disabled, not the disabled attribute: a disabled button drops the
            keyboard focus to the document, so the next Tab would start again at the top. */}
        <button
          ref={buttonRef}
          type="button"
          class="btn-primary w-full"
          aria-disabled={busy}
          onClick={busy ? undefined : onGenerate}
        >
          {busy ? <LoaderIcon class="size-4" /> : <SendIcon class="size-4" />}
          {busy ? TEXT.generating : TEXT.generate}
        </button>
      </div>
    </section>
  );
}
