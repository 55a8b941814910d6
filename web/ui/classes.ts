/** Joins class names, leaving out the false and empty ones: `classes('a', on && 'b')`. */
export function classes(...parts: (string | false | null | undefined)[]): string {
  return parts.filter(Boolean).join(' ');
}
