import { useSyncExternalStore } from 'react';
import { Link } from 'react-router';
import { PageLayout } from '../layout/PageLayout';
import { notificationSupport, registerNotificationWorker } from '../../services/native/notificationWorker';
import { setTonesEnabled, tonesEnabled, TONES_EVENT } from '../../audio/tones';
import { Button } from '../../ui/Button';
import { showNotice } from '../../ui/notices';
import { useTheme, type Theme } from '../../ui/theme/theme';
import { ShortcutSettings } from './ShortcutSettings';

function subscribeTones(listener: () => void) {
  window.addEventListener(TONES_EVENT, listener);
  window.addEventListener('storage', listener);
  return () => {
    window.removeEventListener(TONES_EVENT, listener);
    window.removeEventListener('storage', listener);
  };
}

function Appearance() {
  const { theme, setTheme, highContrast, setHighContrast } = useTheme();
  const tones = useSyncExternalStore(subscribeTones, tonesEnabled, () => false);
  return (
    <section aria-labelledby="appearance-heading" className="flex flex-col gap-2">
      <h2 id="appearance-heading" className="text-lg font-semibold">
        Appearance and sound
      </h2>
      <label className="flex items-center gap-2 text-sm">
        Theme
        <select
          value={theme}
          onChange={(event) => setTheme(event.target.value as Theme)}
          className="h-8 rounded border border-neutral-700 bg-neutral-950 px-2"
        >
          <option value="light">Light</option>
          <option value="dark">Dark</option>
          <option value="system">System</option>
        </select>
      </label>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={highContrast} onChange={(event) => setHighContrast(event.target.checked)} />
        High contrast
      </label>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={tones} onChange={(event) => setTonesEnabled(event.target.checked)} />
        Confirmation tones for saves and exports
      </label>
    </section>
  );
}

function Notifications() {
  if (notificationSupport() === 'unavailable') {
    return <p className="text-sm text-neutral-400">Notifications are shown inside the app while it is open.</p>;
  }
  const enable = async () => {
    const permission = await Notification.requestPermission();
    if (permission !== 'granted') {
      showNotice({ kind: 'info', title: 'Notifications stay off', description: 'The browser did not allow them.' });
      return;
    }
    const registration = await registerNotificationWorker();
    showNotice(
      registration
        ? { kind: 'success', title: 'Notifications enabled' }
        : { kind: 'warning', title: 'Notifications could not be set up in this browser' },
    );
  };
  return <Button onClick={() => void enable()}>Enable notifications</Button>;
}

export function SettingsPage() {
  return (
    <PageLayout title="Settings">
      <title>Settings · Quorvale</title>
      <div className="flex max-w-3xl flex-col gap-8">
        <Appearance />
        <section aria-labelledby="notifications-heading" className="flex flex-col items-start gap-2">
          <h2 id="notifications-heading" className="text-lg font-semibold">
            Notifications
          </h2>
          <Notifications />
        </section>
        <p className="text-sm">
          <Link to="/settings/plugins" className="text-sky-400 underline">
            Plugin settings
          </Link>
        </p>
        <ShortcutSettings />
      </div>
    </PageLayout>
  );
}
