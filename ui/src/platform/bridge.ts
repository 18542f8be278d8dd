import { TEXT } from '../texts';

// The only way to the native side: the shell injects window.__VEXO__.invoke, which resolves
// with a command's value and rejects with its failure value unchanged.
interface VexoBridge {
  invoke(command: string, args?: object): Promise<unknown>;
}

function bridge(): VexoBridge | null {
  const candidate = (window as { __VEXO__?: Partial<VexoBridge> }).__VEXO__;
  return candidate && typeof candidate.invoke === 'function' ? (candidate as VexoBridge) : null;
}

export function invoke(command: string, args?: object): Promise<unknown> {
  const target = bridge();
  if (target === null) return Promise.reject(TEXT.noBridge);
  try {
    return Promise.resolve(args === undefined ? target.invoke(command) : target.invoke(command, args));
  } catch (reason) {
    return Promise.reject(reason);
  }
}
