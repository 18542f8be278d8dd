// A measure is read as the longest leading decimal number after leading white space
// (Infinity included); anything else yields NaN. The built-in parseFloat implements
// exactly this rule, and its white-space set is the one String.prototype.trim uses.
export function readMeasure(text: string): number {
  return Number.parseFloat(text);
}

export function trimName(name: string): string {
  return name.trim();
}
