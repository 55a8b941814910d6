import type { AuthChangeEvent, Session, User } from '@supabase/supabase-js';
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { backendClient } from '../backend';

export type SessionEventListener = (event: AuthChangeEvent, session: Session | null) => void;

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

/** The backend client, or undefined when this build has no backend: nobody can sign in, pages still open. */
function sessionClient() {
  try {
    return backendClient();
  } catch (error) {
    console.error('Session unavailable:', error);
    return undefined;
  }
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(() => sessionClient() !== undefined);
  const listeners = useRef(new Set<SessionEventListener>());

  useEffect(() => {
    const client = sessionClient();
    if (!client) return;
    // The client reports the stored session first ("INITIAL_SESSION"), then every change.
    const { data } = client.auth.onAuthStateChange((event, next) => {
      setSession(next);
      setLoading(false);
      for (const listener of listeners.current) listener(event, next);
    });
    return () => data.subscription.unsubscribe();
  }, []);

  const signOut = useCallback(async () => {
    try {
      const { error } = await backendClient().auth.signOut();
      if (error) throw error;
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
