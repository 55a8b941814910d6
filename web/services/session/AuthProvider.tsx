import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  hasBackend,
  signOut as endSession,
  watchSessionEvents,
  type Session,
  type SessionEventListener,
  type User,
} from '../backend/accounts';

export type { SessionEventListener };

export interface AuthValue {
  user: User | null;
  session: Session | null;
  /** True until the backend reports the first session state. */
  loading: boolean;
  signOut(): Promise<void>;
  /** Session events as the backend reports them ("SIGNED_IN", "PASSWORD_RECOVERY", …). */
  onSessionEvent(listener: SessionEventListener): () => void;
}

const AuthContext = createContext<AuthValue | null>(null);

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used within an AuthProvider');
  return value;
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(hasBackend);
  const listeners = useRef(new Set<SessionEventListener>());

  useEffect(() => {
    return watchSessionEvents((event, next) => {
      setSession(next);
      setLoading(false);
      for (const listener of listeners.current) listener(event, next);
    });
  }, []);

  const signOut = useCallback(async () => {
    try {
      await endSession();
    } catch (error) {
      console.error('Error signing out:', error);
    }
  }, []);

  const onSessionEvent = useCallback((listener: SessionEventListener) => {
    listeners.current.add(listener);
    return () => void listeners.current.delete(listener);
  }, []);

  const value = useMemo(
    () => ({ user: session?.user ?? null, session, loading, signOut, onSessionEvent }),
    [session, loading, signOut, onSessionEvent],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
