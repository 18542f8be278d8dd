import { useEffect, useRef, useState } from 'preact/hooks';
import { fetchOptions, fetchVersion } from '../platform/commands';

// Both queries start together, once per page load; their failures are silent. The options
// answer is kept but shown nowhere, so storing it must not render the page again.
export function useStartupQueries() {
  const [versionAnswer, setVersionAnswer] = useState<unknown>(undefined);
  const optionsAnswer = useRef<unknown>(undefined);
  useEffect(() => {
    fetchVersion().then(setVersionAnswer, () => undefined);
    fetchOptions().then(
      (answer) => {
        optionsAnswer.current = answer;
      },
      () => undefined,
    );
  }, []);
  return { versionAnswer };
}
