// One setting the page's build is handed through the environment, read with a clear error when it
// is missing or malformed, so that no page is ever built with a wrong one.
export function readBuildSetting(env, name, pattern, { example, expected }) {
  const value = env[name];
  if (value === undefined || value === '') {
    return { ok: false, error: `${name} is not set (${example})` };
  }
  if (!pattern.test(value)) {
    return { ok: false, error: `${name} must be ${expected}, got ${JSON.stringify(value)}` };
  }
  return { ok: true, value };
}
