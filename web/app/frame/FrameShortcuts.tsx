import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { NAV_AGENT } from '../../services/shortcuts/definitions';
import { useKeyboardShortcuts, useShortcut } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { FOCUS_MODE, SIDEBAR_COLLAPSED, writeFlag } from '../../services/browserStorage/storedFlag';

const STUDIO_AUTOCOLLAPSED_KEY = 'studio-nav-autocollapsed';

const NAV_TARGETS: [id: string, name: string, description: string, keys: string[], path: string][] = [
  ['nav.studio', 'Go to Studio', 'Navigate to studio', ['g', 's'], '/studio'],
  ['nav.generate', 'Go to Generate', 'Navigate to generate page', ['g', 'g'], '/generate'],
  ['nav.discover', 'Go to Discover', 'Navigate to discover page', ['g', 'd'], '/discover'],
  ['nav.mysounds', 'Go to My Sounds', 'Navigate to my sounds', ['g', 'm'], '/sounds'],
  ['nav.settings', 'Go to Settings', 'Navigate to settings', ['g', 'comma'], '/settings'],
  [NAV_AGENT.id, NAV_AGENT.name, NAV_AGENT.description, NAV_AGENT.keys, '/agent'],
];

function NavShortcut({
  id,
  name,
  description,
  keys,
  path,
}: {
  id: string;
  name: string;
  description: string;
  keys: string[];
  path: string;
}) {
  const navigate = useNavigate();
  useShortcut({ id, name, description, keys, category: 'navigation', global: true }, () => void navigate(path));
  return null;
}

/** The frame's own shortcuts and the page-dependent layout states. */
export function FrameShortcuts() {
  const { setShowHelp } = useKeyboardShortcuts();
  const { pathname } = useLocation();
  useShortcut(
    {
      id: 'global.help',
      name: 'Show Help',
      description: 'Show keyboard shortcuts help',
      keys: ['?'],
      category: 'global',
      global: true,
    },
    () => setShowHelp(true),
  );

  useEffect(() => {
    if (pathname !== '/studio') {
      if (localStorage.getItem(FOCUS_MODE.key) === '1') writeFlag(FOCUS_MODE, false);
      return;
    }
    // The studio needs the width: the first time ever, the navigation folds away once by itself.
    if (localStorage.getItem(STUDIO_AUTOCOLLAPSED_KEY) === null) {
      localStorage.setItem(STUDIO_AUTOCOLLAPSED_KEY, '1');
      writeFlag(SIDEBAR_COLLAPSED, true);
    }
  }, [pathname]);

  return (
    <>
      {NAV_TARGETS.map(([id, name, description, keys, path]) => (
        <NavShortcut key={id} id={id} name={name} description={description} keys={keys} path={path} />
      ))}
    </>
  );
}
