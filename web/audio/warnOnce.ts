// Stored projects may hold inserts this version cannot play as written. Each such fault is logged
// once, under a key naming what is wrong, however often its chain is rebuilt.
const logged = new Set<string>();

export function warnOnce(key: string, ...message: unknown[]): void {
  if (logged.has(key)) return;
  logged.add(key);
  console.warn(...message);
}
