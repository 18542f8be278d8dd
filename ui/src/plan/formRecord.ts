// The form keeps exactly what was typed; numbers are read only when a plan is requested.
export interface FormRecord {
  project_name: string;
  load_t: string;
  radius_m: string;
  lift_height_m: string;
  site_constraint: string;
  scheme: string;
  with_wind: boolean;
  eye_type: string;
  shackle_standard: string;
  rope_type: string;
}

export const INITIAL_FORM: FormRecord = {
  project_name: '',
  load_t: '',
  radius_m: '',
  lift_height_m: '',
  site_constraint: '',
  scheme: 'single_crane',
  with_wind: false,
  eye_type: 'LiftingZSDE',
  shackle_standard: 'shacklesG210',
  rope_type: '6\u00d737',
};

export interface Option {
  value: string;
  label: string;
}

// Values are the plan service's vocabulary and go out unchanged.
export const SCHEME_OPTIONS: readonly Option[] = [
  { value: 'single_crane', label: '单机吊装 (最常用)' },
  { value: 'dual_crane', label: '双机抬吊 (超重超长设备)' },
  { value: 'single_rotate', label: '单机扳转 (石化塔器就位)' },
  { value: 'direct_lift', label: '直接提升法 (液压提升系统)' },
  { value: 'counterweight_method', label: '压重法 (边缘工况扩稳)' },
];

export const EYE_TYPE_OPTIONS: readonly Option[] = [
  { value: 'LiftingZSDE', label: '轴式吊耳 (ZSDE)' },
  { value: 'LiftingDBDELS', label: '单板端立式 (DBDELS)' },
  { value: 'LiftingDBDEWS', label: '单板端卧式 (DBDEWS)' },
  { value: 'LiftingCBBSDE', label: '侧板卜式 (CBBSDE)' },
  { value: 'LiftingLWDE', label: '立卧式 (LWDE)' },
];

export const SHACKLE_OPTIONS: readonly Option[] = [
  { value: 'shacklesG210', label: 'Crosby G210 (弓型带销)' },
  { value: 'shacklesG209', label: 'Crosby G209 (D 型)' },
  { value: 'shacklesGB', label: 'GB 标准' },
  { value: 'shacklesGBD', label: 'GB D 型' },
  { value: 'shacklesGBG', label: 'GB 弓型' },
  { value: 'SHT3515G', label: 'SH/T 3515 石化弓型' },
  { value: 'SHT3515D', label: 'SH/T 3515 石化 D 型' },
];

// The rope constructions use U+00D7 (multiplication sign), never the letter x.
export const ROPE_OPTIONS: readonly Option[] = [
  { value: '6\u00d77', label: '6\u00d77 (硬)' },
  { value: '6\u00d719', label: '6\u00d719 (中)' },
  { value: '6\u00d737', label: '6\u00d737 (软 \u00b7 推荐)' },
  { value: '8\u00d719', label: '8\u00d719' },
  { value: '8\u00d737', label: '8\u00d737' },
];
