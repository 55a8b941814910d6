/** Who a collaborator is on screen: the name they show and the colour they are drawn in. */

export const PRESENCE_COLORS = [
  '#ef4444',
  '#f97316',
  '#eab308',
  '#22c55e',
  '#06b6d4',
  '#3b82f6',
  '#8b5cf6',
  '#ec4899',
] as const;

/** The same user gets the same colour in every session: a string hash of the id picks it. */
export function presenceColor(userId: string): string {
  let h = 5381;
  for (let i = 0; i < userId.length; i++) h = ((h << 5) + h) ^ userId.charCodeAt(i);
  return PRESENCE_COLORS[Math.abs(h | 0) % PRESENCE_COLORS.length] ?? PRESENCE_COLORS[0];
}

/** The local part of the e-mail address, or "Anonymous". */
export function presenceName(email: string | null | undefined): string {
  const local = email?.split('@')[0]?.trim();
  return local ? local : 'Anonymous';
}
