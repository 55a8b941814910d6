import { useEffect, useState } from 'react';
import { onSessionChange } from '../../services/backend';
import { joinProjectSession, type SessionUser } from './session';

/**
 * The signed-in user as the collaboration features need them, or null. Read from the backend
 * session itself, so studio pieces work inside and outside the signed-in frame.
 */
export function useSessionUser(): SessionUser | null {
  const [user, setUser] = useState<SessionUser | null>(null);
  useEffect(() => {
    try {
      return onSessionChange((session) => {
        const next = session?.user;
        const avatar: unknown = next?.user_metadata?.avatar_url;
        setUser(
          next ? { id: next.id, email: next.email ?? null, avatar: typeof avatar === 'string' ? avatar : null } : null,
        );
      });
    } catch (error) {
      // A build without a backend: nobody is signed in.
      console.warn('[collaboration] no backend session:', error);
      return undefined;
    }
  }, []);
  return user;
}

/** Keeps the open project's collaboration session joined while a user is signed in. */
export function useCollaboration(projectId: string): void {
  const user = useSessionUser();
  const id = user?.id;
  const email = user?.email ?? null;
  const avatar = user?.avatar ?? null;
  useEffect(() => {
    if (!id) return;
    return joinProjectSession(projectId, { id, email, avatar });
  }, [projectId, id, email, avatar]);
}
