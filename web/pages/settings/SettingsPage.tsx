import { useSyncExternalStore } from 'react';
import { Link } from 'react-router';
import { PageLayout } from '../layout/PageLayout';
import { notificationSupport, registerNotificationWorker } from '../../services/native/notificationWorker';
import { setTonesEnabled, tonesEnabled, TONES_EVENT } from '../../audio/tones';
import { Button, buttonClasses } from '../../ui/Button';
import { PluginsIcon } from '../../ui/icons';
import { Select } from '../../ui/Select';
import { Toggle } from '../../ui/Toggle';
import { showNotice } from '../../ui/notices';
import { useTheme, type Theme } from '../../ui/theme/theme';
import { DiagnosticsSettings } from './DiagnosticsSettings';
import { ShortcutSettings } from './ShortcutSettings';

function subscribeTones(listener: () => void) {
  window.addEventListener(TONES_EVENT, listener);
  window.addEventListener('storage', listener);
  return () => {
    window.removeEventListener(TONES_EVENT, listener);
    window.removeEventListener('storage', listener);
  };
}

const THEMES = [
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
  { value: 'system', label: 'System' },
];

function Appearance() {
  const { theme, setTheme, highContrast, setHighContrast } = useTheme();
  const tones = useSyncExternalStore(subscribeTones, tonesEnabled, () => false);
  return (
    <section aria-labelledby="appearance-heading" className="flex flex-col gap-4">
      <h2 id="appearance-heading" className="text-base font-semibold">
        Appearance and sound
      </h2>
      <Select
        label="Theme"
        value={theme}
        options={THEMES}
        onValueChange={(value) => setTheme(value as Theme)}
        className="w-48"
      />
      <Toggle
        label="High contrast"
        description="Stronger lines and text, for bright rooms and tired eyes."
        checked={highContrast}
        onCheckedChange={setHighContrast}
      />
      <Toggle
        label="Confirmation tones for saves and exports"
        description="A soft tone when a save or an export finishes."
        checked={tones}
        onCheckedChange={setTonesEnabled}
      />
    </section>
  );
}

function Notifications() {
  if (notificationSupport() === 'unavailable') {
    return <p className="text-sm text-fg-muted">Notifications are shown inside the app while it is open.</p>;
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
      <div className="flex max-w-3xl flex-col gap-8 [&>section]:rounded-lg [&>section]:border [&>section]:border-line [&>section]:bg-panel [&>section]:p-5">
        <Appearance />
        <section aria-labelledby="notifications-heading" className="flex flex-col items-start gap-2">
          <h2 id="notifications-heading" className="text-base font-semibold">
            Notifications
          </h2>
          <Notifications />
        </section>
        <section aria-labelledby="plugins-heading" className="flex flex-col items-start gap-2">
          <h2 id="plugins-heading" className="text-base font-semibold">
            Plugins
          </h2>
          <p className="text-sm text-fg-muted">
            CLAP and VST3 plugins installed on this computer, for the desktop app.
          </p>
          <Link to="/settings/plugins" className={buttonClasses('secondary')}>
            <PluginsIcon aria-hidden />
            Plugin settings
          </Link>
        </section>
        <ShortcutSettings />
        <DiagnosticsSettings />
      </div>
    </PageLayout>
  );
}
