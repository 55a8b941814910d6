import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { chordFromEvent, sameSteps } from './chord';
import {
  CATEGORIES,
  defaultShortcuts,
  type ActiveContext,
  type ShortcutCategory,
  type ShortcutDefinition,
} from './definitions';
import { isOwnedByElement, isTextEntry } from './keyTarget';
import { ShortcutMatcher } from './matcher';
import {
  applyCustomisation,
  localStorageKey,
  readStoredList,
  toStoredList,
  type Customisation,
  type StoredShortcut,
} from './stored';
import { useSaveStoredShortcuts, useStoredShortcuts } from './storedShortcutsQuery';

export type ShortcutAction = () => void;

export interface ShortcutRegistration extends Omit<ShortcutDefinition, 'enabled'> {
  enabled?: boolean;
  action: ShortcutAction;
}

export interface KeyboardShortcutsValue {
  shortcuts: ShortcutDefinition[];
  categories: { id: ShortcutCategory; name: string; description: string; shortcuts: ShortcutDefinition[] }[];
  registerShortcut(registration: ShortcutRegistration): void;
  unregisterShortcut(id: string): void;
  updateShortcut(id: string, keys: string[]): void;
  enableShortcut(id: string, enabled: boolean): void;
  /** Replaces every shortcut's keys and state (import, "Reset All"). */
  replaceAll(shortcuts: readonly ShortcutDefinition[]): void;
  getShortcutsByCategory(category: ShortcutCategory): ShortcutDefinition[];
  getShortcutsByContext(context: ActiveContext): ShortcutDefinition[];
  isShortcutConflict(keys: readonly string[], exceptId?: string): ShortcutDefinition | undefined;
  currentContext: ActiveContext;
  setCurrentContext(context: ActiveContext): void;
  showHelp: boolean;
  setShowHelp(open: boolean): void;
  saving: boolean;
}

const ShortcutsContext = createContext<KeyboardShortcutsValue | null>(null);

export function useKeyboardShortcuts(): KeyboardShortcutsValue {
  const value = useContext(ShortcutsContext);
  if (!value) throw new Error('useKeyboardShortcuts must be used within a KeyboardShortcutsProvider');
  return value;
}

/** The local copy of the user's list (or of the signed-out list); empty when there is none. */
function readLocalCopy(userId: string | undefined): Map<string, Customisation> {
  try {
    const text = localStorage.getItem(localStorageKey(userId));
    return text === null ? new Map() : readStoredList(JSON.parse(text));
  } catch (error) {
    console.error('Failed to load saved shortcuts:', error);
    return new Map();
  }
}

function writeLocalCopy(userId: string | undefined, list: StoredShortcut[]): void {
  try {
    localStorage.setItem(localStorageKey(userId), JSON.stringify(list));
  } catch (error) {
    console.error('Failed to save shortcuts:', error);
  }
}

interface Props {
  /** The signed-in user, or undefined; the list is rebuilt whenever it changes. */
  userId: string | undefined;
  children: ReactNode;
}

export function KeyboardShortcutsProvider({ userId, children }: Props) {
  const [shortcuts, setShortcuts] = useState<ShortcutDefinition[]>(defaultShortcuts);
  const [currentContext, setCurrentContext] = useState<ActiveContext>('global');
  const [showHelp, setShowHelp] = useState(false);
  /** Whose list is loaded: null for signed out, undefined before the first load. */
  const [loadedFor, setLoadedFor] = useState<string | null>();
  const owner = userId ?? null;
  const loaded = loadedFor === owner;
  const storedRow = useStoredShortcuts(userId);
  const { mutate: saveStored, isPending: saving } = useSaveStoredShortcuts();
  // The list a user starts from: their stored row once its read has finished (a cached one is read
  // again first), else their local copy, else the defaults.
  const settled = userId === undefined || (storedRow.fetchStatus === 'idle' && storedRow.status !== 'pending');
  const storedList = storedRow.status === 'success' ? (storedRow.data ?? null) : null;

  const actions = useRef(new Map<string, ShortcutAction>());
  /** Definitions registered at run time, so a reload for another user keeps them listed. */
  const registered = useRef(new Map<string, ShortcutDefinition>());
  /** Stored entries of shortcuts not (yet) listed: applied when they register, kept when saving. */
  const unlisted = useRef(new Map<string, Customisation>());
  const changed = useRef(false);

  useEffect(() => {
    if (storedRow.error) console.error('Error loading shortcuts from database:', storedRow.error);
  }, [storedRow.error]);

  // Rebuilt once per user, when their list is known; later reads of the same user's row change nothing.
  useEffect(() => {
    if (loaded || !settled) return;
    changed.current = false;
    const stored = storedList !== null ? readStoredList(storedList) : readLocalCopy(userId);
    const defaults = defaultShortcuts();
    const ids = new Set(defaults.map((shortcut) => shortcut.id));
    const extra = [...registered.current.values()].filter((definition) => !ids.has(definition.id));
    setShortcuts(
      [...defaults, ...extra].map((definition) => applyCustomisation(definition, stored.get(definition.id))),
    );
    unlisted.current = new Map([...stored].filter(([id]) => !ids.has(id) && !registered.current.has(id)));
    setLoadedFor(owner);
  }, [loaded, settled, storedList, userId, owner]);

  useEffect(() => {
    if (!loaded || !changed.current) return;
    changed.current = false;
    const list = toStoredList(shortcuts, unlisted.current);
    writeLocalCopy(userId, list);
    if (userId) saveStored({ userId, list });
  }, [shortcuts, loaded, userId, saveStored]);

  const change = useCallback((update: (list: ShortcutDefinition[]) => ShortcutDefinition[]) => {
    changed.current = true;
    setShortcuts(update);
  }, []);

  const registerShortcut = useCallback((registration: ShortcutRegistration) => {
    const { action, ...definition } = registration;
    actions.current.set(definition.id, action);
    const full: ShortcutDefinition = { ...definition, keys: [...definition.keys], enabled: true };
    registered.current.set(full.id, full);
    setShortcuts((list) =>
      list.some((shortcut) => shortcut.id === full.id)
        ? list
        : [...list, applyCustomisation(full, unlisted.current.get(full.id))],
    );
  }, []);

  const unregisterShortcut = useCallback((id: string) => {
    actions.current.delete(id);
  }, []);

  const updateShortcut = useCallback(
    (id: string, keys: string[]) =>
      change((list) => list.map((shortcut) => (shortcut.id === id ? { ...shortcut, keys: [...keys] } : shortcut))),
    [change],
  );

  const enableShortcut = useCallback(
    (id: string, enabled: boolean) =>
      change((list) => list.map((shortcut) => (shortcut.id === id ? { ...shortcut, enabled } : shortcut))),
    [change],
  );

  const replaceAll = useCallback(
    (next: readonly ShortcutDefinition[]) => {
      const byId = new Map(next.map((shortcut) => [shortcut.id, shortcut]));
      change((list) =>
        list.map((shortcut) => {
          const replacement = byId.get(shortcut.id);
          return replacement ? { ...shortcut, keys: [...replacement.keys], enabled: replacement.enabled } : shortcut;
        }),
      );
    },
    [change],
  );

  // Key presses: one listener, reading the latest list and context through refs.
  const latest = useRef({ shortcuts, currentContext });
  useLayoutEffect(() => {
    latest.current = { shortcuts, currentContext };
  }, [shortcuts, currentContext]);
  useEffect(() => {
    const matcher = new ShortcutMatcher();
    const onKeyDown = (event: KeyboardEvent) => {
      const focused = event.target instanceof Element ? event.target : document.activeElement;
      const outcome = matcher.press(
        {
          chord: chordFromEvent(event),
          composing: event.isComposing || event.keyCode === 229,
          repeat: event.repeat,
          handled: event.defaultPrevented,
          inTextField: isTextEntry(focused),
          ownedByElement: isOwnedByElement(event.key, focused),
          timeMs: event.timeStamp,
        },
        latest.current.shortcuts,
        latest.current.currentContext,
        (id) => actions.current.has(id),
      );
      if (outcome.kind === 'ignore') return;
      event.preventDefault();
      if (outcome.kind === 'run') actions.current.get(outcome.id)?.();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);

  const value = useMemo<KeyboardShortcutsValue>(
    () => ({
      shortcuts,
      categories: CATEGORIES.map((category) => ({
        ...category,
        shortcuts: shortcuts.filter((shortcut) => shortcut.category === category.id),
      })),
      registerShortcut,
      unregisterShortcut,
      updateShortcut,
      enableShortcut,
      replaceAll,
      getShortcutsByCategory: (category) => shortcuts.filter((shortcut) => shortcut.category === category),
      getShortcutsByContext: (context) =>
        shortcuts.filter((shortcut) => shortcut.context === context || shortcut.global === true),
      isShortcutConflict: (keys, exceptId) =>
        shortcuts.find((shortcut) => shortcut.id !== exceptId && shortcut.enabled && sameSteps(shortcut.keys, keys)),
      currentContext,
      setCurrentContext,
      showHelp,
      setShowHelp,
      saving,
    }),
    [
      shortcuts,
      registerShortcut,
      unregisterShortcut,
      updateShortcut,
      enableShortcut,
      replaceAll,
      currentContext,
      showHelp,
      saving,
    ],
  );

  return <ShortcutsContext.Provider value={value}>{children}</ShortcutsContext.Provider>;
}

/** Registers one shortcut while the calling component is mounted; always calls the latest action. */
export function useShortcut(definition: Omit<ShortcutRegistration, 'action'>, action: ShortcutAction): void {
  const { registerShortcut, unregisterShortcut } = useKeyboardShortcuts();
  const latestAction = useRef(action);
  useLayoutEffect(() => {
    latestAction.current = action;
  });
  const { id } = definition;
  const definitionRef = useRef(definition);
  useEffect(() => {
    registerShortcut({ ...definitionRef.current, action: () => latestAction.current() });
    return () => unregisterShortcut(id);
  }, [id, registerShortcut, unregisterShortcut]);
}
