import { useEffect, useState } from 'preact/hooks';
import { fetchOptions, fetchVersion } from '../platform/commands';

// Both queries start together, once per page load; their failures are silent.
export function useStartupQueries() {
  const [versionAnswer, setVersionAnswer] = useState<unknown>(undefined);
  const [, setOptionsAnswer] = useState<unknown>(undefined);
  useEffect(() => {
    fetchVersion().then(setVersionAnswer, () => undefined);
    fetchOptions().then(setOptionsAnswer, () => undefined);
  }, []);
  return { versionAnswer };
}
