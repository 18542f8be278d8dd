declare const __VEXO_SERVICE_BASE__: string;

// Fixed at build time; equals the native side's copy.
export const SERVICE_BASE: string = __VEXO_SERVICE_BASE__;
