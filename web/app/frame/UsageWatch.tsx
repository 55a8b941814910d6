import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { CONSENT_EVENT, CONSENT_KEY } from '../../services/diagnostics/consent';
import { applyAnalyticsPreference, trackUsage } from '../../services/diagnostics/page';
import { useAuth } from '../../services/session/AuthProvider';

/** Records page views, and applies the consent answer and the signed-in user's opt-out as they change. */
export function UsageWatch() {
  const { user, loading } = useAuth();
  const { pathname } = useLocation();
  const userId = user?.id;

  useEffect(() => trackUsage('page_view'), [pathname]);

  useEffect(() => {
    if (loading) return;
    const apply = () => void applyAnalyticsPreference(userId);
    apply();
    const onStorage = (event: StorageEvent) => event.key === CONSENT_KEY && apply();
    window.addEventListener(CONSENT_EVENT, apply);
    window.addEventListener('storage', onStorage);
    return () => {
      window.removeEventListener(CONSENT_EVENT, apply);
      window.removeEventListener('storage', onStorage);
    };
  }, [userId, loading]);

  return null;
}
