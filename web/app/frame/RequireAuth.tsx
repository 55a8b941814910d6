import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router';
import { Spinner } from '../../ui/Spinner';
import { useAuth } from '../../services/session/AuthProvider';

/** Pages that need an account: signed-out visitors go to "/auth", which brings them back after. */
export function RequireAuth({ children }: { children: ReactNode }) {
  const { user, session, loading } = useAuth();
  const location = useLocation();
  if (loading) {
    return (
      <div className="flex min-h-screen items-center justify-center gap-2 text-neutral-400" role="status">
        <Spinner /> Checking authentication...
      </div>
    );
  }
  if (!user || !session) return <Navigate to="/auth" replace state={{ from: location }} />;
  return children;
}
