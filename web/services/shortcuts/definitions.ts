/** Shortcut definitions: what exists, its keys and where it applies. Actions are registered apart. */

export type ShortcutCategory = 'global' | 'audio' | 'generation' | 'timeline' | 'navigation' | 'ui' | 'project';
export type ShortcutContext = 'studio' | 'generate';
/** The registry's active context; "global" when no page has set one. */
export type ActiveContext = ShortcutContext | 'global';

export interface ShortcutDefinition {
  id: string;
  name: string;
  description: string;
  /** One chord text per step; two or more steps form a sequence. */
  keys: string[];
  category: ShortcutCategory;
  context?: ShortcutContext;
  global?: boolean;
  enabled: boolean;
}

export const CATEGORIES: readonly { id: ShortcutCategory; name: string; description: string }[] = [
  { id: 'global', name: 'Global', description: 'Available everywhere' },
  { id: 'audio', name: 'Audio', description: 'Audio playback controls' },
  { id: 'generation', name: 'Generation', description: 'AI generation controls' },
  { id: 'timeline', name: 'Timeline', description: 'Timeline and track controls' },
  { id: 'navigation', name: 'Navigation', description: 'Page navigation' },
  { id: 'ui', name: 'Interface', description: 'UI controls and views' },
  { id: 'project', name: 'Project', description: 'Project management' },
];

type Scope = 'global' | ShortcutContext;
type Row = [id: string, name: string, description: string, keys: string[], scope: Scope];

const ROWS: Row[] = [
  ['global.help', 'Show Help', 'Show keyboard shortcuts help', ['?'], 'global'],
  ['global.search', 'Search', 'Focus search input', ['cmd+k'], 'global'],
  ['global.save', 'Save', 'Save current project', ['cmd+s'], 'global'],
  ['global.undo', 'Undo', 'Undo last action', ['cmd+z'], 'global'],
  ['global.redo', 'Redo', 'Redo last action', ['cmd+shift+z'], 'global'],
  ['global.copy', 'Copy', 'Copy selected item', ['cmd+c'], 'global'],
  ['global.paste', 'Paste', 'Paste from clipboard', ['cmd+v'], 'global'],
  ['global.selectAll', 'Select All', 'Select all items', ['cmd+a'], 'global'],
  ['audio.playPause', 'Play/Pause', 'Toggle audio playback', ['space'], 'studio'],
  ['audio.stop', 'Stop', 'Stop audio playback', ['escape'], 'studio'],
  ['audio.rewind', 'Rewind', 'Go to beginning', ['home'], 'studio'],
  ['audio.fastForward', 'Fast Forward', 'Go to end', ['end'], 'studio'],
  ['audio.skipBack', 'Skip Back', 'Skip backward 10 seconds', ['j'], 'studio'],
  ['audio.skipForward', 'Skip Forward', 'Skip forward 10 seconds', ['l'], 'studio'],
  ['audio.volumeUp', 'Volume Up', 'Increase volume', ['up'], 'studio'],
  ['audio.volumeDown', 'Volume Down', 'Decrease volume', ['down'], 'studio'],
  ['audio.mute', 'Mute', 'Toggle mute', ['m'], 'studio'],
  ['generation.generate', 'Generate', 'Start generation', ['cmd+enter'], 'generate'],
  ['generation.regenerate', 'Regenerate', 'Regenerate current', ['cmd+r'], 'generate'],
  ['generation.export', 'Export', 'Export current generation', ['cmd+e'], 'generate'],
  ['timeline.addTrack', 'Add Track', 'Add new track', ['cmd+t'], 'studio'],
  ['timeline.deleteTrack', 'Delete Track', 'Delete selected track', ['delete'], 'studio'],
  ['timeline.duplicateTrack', 'Duplicate Track', 'Duplicate selected track', ['cmd+d'], 'studio'],
  ['timeline.soloTrack', 'Solo Track', 'Solo selected track', ['s'], 'studio'],
  ['timeline.muteTrack', 'Mute Track', 'Mute selected track', ['shift+m'], 'studio'],
  ['timeline.recordTrack', 'Record Track', 'Start recording on track', ['r'], 'studio'],
  ['nav.studio', 'Go to Studio', 'Navigate to studio', ['g', 's'], 'global'],
  ['nav.generate', 'Go to Generate', 'Navigate to generate page', ['g', 'g'], 'global'],
  ['nav.discover', 'Go to Discover', 'Navigate to discover page', ['g', 'd'], 'global'],
  ['nav.mysounds', 'Go to My Sounds', 'Navigate to my sounds', ['g', 'm'], 'global'],
  ['nav.settings', 'Go to Settings', 'Navigate to settings', ['g', 'comma'], 'global'],
  ['ui.toggleSidebar', 'Toggle Sidebar', 'Show/hide sidebar', ['cmd+\\'], 'global'],
  ['ui.toggleTheme', 'Toggle Theme', 'Switch between light/dark theme', ['cmd+shift+l'], 'global'],
  ['ui.zoomIn', 'Zoom In', 'Zoom in timeline', ['cmd+='], 'studio'],
  ['ui.zoomOut', 'Zoom Out', 'Zoom out timeline', ['cmd+-'], 'studio'],
  ['ui.zoomFit', 'Zoom to Fit', 'Fit timeline to window', ['cmd+0'], 'studio'],
  ['project.new', 'New Project', 'Create new project', ['cmd+n'], 'global'],
  ['project.open', 'Open Project', 'Open project dialog', ['cmd+o'], 'global'],
  ['project.export', 'Export Project', 'Export current project', ['cmd+shift+e'], 'studio'],
  ['project.settings', 'Project Settings', 'Open project settings', ['cmd+comma'], 'studio'],
];

function categoryOf(id: string): ShortcutCategory {
  const prefix = id.split('.')[0];
  return prefix === 'nav' ? 'navigation' : (prefix as ShortcutCategory);
}

/** A fresh copy of the list every user starts from, all enabled. */
export function defaultShortcuts(): ShortcutDefinition[] {
  return ROWS.map(([id, name, description, keys, scope]) => ({
    id,
    name,
    description,
    keys: [...keys],
    category: categoryOf(id),
    ...(scope === 'global' ? { global: true } : { context: scope }),
    enabled: true,
  }));
}

/** Shortcuts registered at run time by the frame and the page layout, with their actions there. */
export const NAV_AGENT: Omit<ShortcutDefinition, 'enabled'> = {
  id: 'nav.agent',
  name: 'Go to AI Agent',
  description: 'Navigate to the AI agent',
  keys: ['g', 'a'],
  category: 'navigation',
  global: true,
};

export const UI_TOGGLE_FOCUS_MODE: Omit<ShortcutDefinition, 'enabled'> = {
  id: 'ui.toggleFocusMode',
  name: 'Focus Mode',
  description: 'Hide the header, navigation, minimap and status bar',
  keys: ['cmd+shift+f'],
  category: 'ui',
  global: true,
};
