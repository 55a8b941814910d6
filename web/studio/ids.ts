/** Every record id: "<prefix>-<random UUID>". */
export function generateId(prefix: string): string {
  return `${prefix}-${crypto.randomUUID()}`;
}
