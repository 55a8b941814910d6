import { useState, type ComponentType, type ReactNode } from 'react';
import { Link, NavLink, useLocation } from 'react-router';
import { recentProjects, useRecentList } from '../../services/browserStorage/recentList';
import { FOCUS_MODE, SIDEBAR_COLLAPSED, useStoredFlag } from '../../services/browserStorage/storedFlag';
import { formatShortcut } from '../../services/shortcuts/chord';
import { useShortcut, type ShortcutRegistration } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { UI_TOGGLE_FOCUS_MODE } from '../../services/shortcuts/definitions';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { classes } from '../../ui/classes';
import { IconButton } from '../../ui/IconButton';
import {
  AgentIcon,
  CollapseIcon,
  DiscoverIcon,
  ExpandIcon,
  GenerateIcon,
  HomeIcon,
  MenuIcon,
  MusiciansIcon,
  SearchIcon,
  SettingsIcon,
  SignOutIcon,
  SoundsIcon,
  StudioIcon,
  TeamsIcon,
} from '../../ui/icons';
import { Kbd } from '../../ui/Kbd';
import { useCommandPalette } from '../../ui/palette/CommandPaletteProvider';
import { ProjectBadge } from '../../ui/ProjectBadge';
import { ThemeMenu } from '../../ui/theme/ThemeMenu';
import { Tooltip } from '../../ui/Tooltip';
import { Wordmark } from '../../ui/Wordmark';
import { FirstRunGuide } from '../firstRun/FirstRunGuide';
import { PlayerBar } from '../sounds/PlayerBar';

interface NavItem {
  label: string;
  to: string;
  icon: ComponentType<{ 'aria-hidden'?: boolean; className?: string }>;
  hint?: string;
}

const NAV_GROUPS: { title: string; items: NavItem[] }[] = [
  {
    title: 'Create',
    items: [
      { label: 'AI Agent', to: '/agent', icon: AgentIcon, hint: 'G A' },
      { label: 'Generate', to: '/generate', icon: GenerateIcon, hint: 'G G' },
      { label: 'Studio', to: '/studio', icon: StudioIcon, hint: 'G S' },
      { label: 'AI Musicians', to: '/ai-musicians', icon: MusiciansIcon },
    ],
  },
  {
    title: 'Library',
    items: [
      { label: 'Home', to: '/dashboard', icon: HomeIcon },
      { label: 'Discover', to: '/discover', icon: DiscoverIcon, hint: 'G D' },
      { label: 'My Sounds', to: '/sounds', icon: SoundsIcon, hint: 'G M' },
    ],
  },
  {
    title: 'Account',
    items: [
      { label: 'Teams', to: '/teams', icon: TeamsIcon },
      { label: 'Settings', to: '/settings', icon: SettingsIcon, hint: 'G ,' },
    ],
  },
];

const TOGGLE_SIDEBAR: Omit<ShortcutRegistration, 'action'> = {
  id: 'ui.toggleSidebar',
  name: 'Toggle Sidebar',
  description: 'Show/hide sidebar',
  keys: ['cmd+\\'],
  category: 'ui',
  global: true,
};

const ROW = 'flex h-8 items-center gap-2.5 rounded-md px-2 text-sm';

/** A navigation entry: icon and label, or the icon alone with the label as tooltip on the rail. */
function NavEntry({ item, collapsed, onNavigate }: { item: NavItem; collapsed: boolean; onNavigate?: () => void }) {
  const Icon = item.icon;
  const link = (
    <NavLink
      to={item.to}
      onClick={onNavigate}
      aria-label={collapsed ? item.label : undefined}
      className={({ isActive }) =>
        classes(
          ROW,
          'relative',
          collapsed && 'justify-center px-0',
          isActive
            ? 'bg-accent-soft font-medium text-fg before:absolute before:inset-y-1.5 before:-left-2 before:w-0.5 before:rounded-full before:bg-accent'
            : 'text-fg-muted hover:bg-hover hover:text-fg',
        )
      }
    >
      {({ isActive }) => (
        <>
          <Icon aria-hidden className={classes('size-4 shrink-0', isActive && 'text-accent-text')} />
          {!collapsed && <span className="flex-1 truncate">{item.label}</span>}
          {!collapsed && item.hint && <Kbd>{item.hint}</Kbd>}
        </>
      )}
    </NavLink>
  );
  // The tooltip's trigger merges class names, which NavLink computes: it wraps the link instead.
  return collapsed ? (
    <Tooltip side="right" content={item.label}>
      <span className="block">{link}</span>
    </Tooltip>
  ) : (
    link
  );
}

function Navigation({ collapsed, onNavigate }: { collapsed: boolean; onNavigate?: () => void }) {
  const projects = useRecentList(recentProjects);
  return (
    <nav aria-label="Main" className="flex flex-col gap-4 px-2 pb-4">
      {NAV_GROUPS.map((group) => (
        <div key={group.title} className="flex flex-col gap-0.5">
          {collapsed ? (
            <hr className="mx-2 mb-1 border-line first:hidden" />
          ) : (
            <h2 className="px-2 pb-1 text-2xs font-semibold tracking-wider text-fg-subtle uppercase">{group.title}</h2>
          )}
          {group.items.map((item) => (
            <NavEntry key={item.to} item={item} collapsed={collapsed} onNavigate={onNavigate} />
          ))}
        </div>
      ))}
      {projects.length > 0 && (
        <div className="flex flex-col gap-0.5">
          {!collapsed && (
            <h2 className="px-2 pb-1 text-2xs font-semibold tracking-wider text-fg-subtle uppercase">
              Recent projects
            </h2>
          )}
          {projects.map((project) => (
            <Link
              key={project.id}
              to={`/studio?project=${encodeURIComponent(project.id)}`}
              onClick={onNavigate}
              title={project.name}
              aria-label={collapsed ? project.name : undefined}
              className={classes(ROW, 'text-fg-muted hover:bg-hover hover:text-fg', collapsed && 'justify-center px-0')}
            >
              <ProjectBadge project={project} />
              {!collapsed && <span className="truncate">{project.name}</span>}
            </Link>
          ))}
        </div>
      )}
    </nav>
  );
}

/** The frame of every signed-in page: navigation, header and body. */
export function PageLayout({
  title,
  actions,
  children,
  fill = false,
}: {
  title: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
  /** The body fills the window without padding (the studio); other pages scroll with margins. */
  fill?: boolean;
}) {
  const [collapsed, setCollapsed] = useStoredFlag(SIDEBAR_COLLAPSED);
  const [focusMode, setFocusMode] = useStoredFlag(FOCUS_MODE);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const palette = useCommandPalette();
  const { user, signOut } = useAuth();
  const location = useLocation();

  useShortcut(TOGGLE_SIDEBAR, () => setCollapsed(!collapsed));
  useShortcut(UI_TOGGLE_FOCUS_MODE, () => setFocusMode(!focusMode));

  return (
    <div className="flex h-screen min-h-0 bg-canvas text-fg">
      {!focusMode && (
        <aside
          className={classes(
            'hidden shrink-0 flex-col overflow-y-auto border-r border-line bg-panel md:flex',
            collapsed ? 'w-14' : 'w-56',
          )}
          data-collapsed={collapsed}
        >
          <div
            className={classes(
              'flex h-12 shrink-0 items-center px-3',
              collapsed ? 'justify-center' : 'justify-between',
            )}
          >
            {!collapsed && (
              <Link to="/dashboard" aria-label="Quorvale home" className="rounded-md">
                <Wordmark />
              </Link>
            )}
            <IconButton
              icon={collapsed ? ExpandIcon : CollapseIcon}
              label={collapsed ? 'Expand navigation' : 'Collapse navigation'}
              shortcut={formatShortcut(TOGGLE_SIDEBAR.keys)}
              tooltipSide="right"
              onClick={() => setCollapsed(!collapsed)}
            />
          </div>
          <Navigation collapsed={collapsed} />
        </aside>
      )}
      {drawerOpen && (
        <div className="fixed inset-0 z-40 md:hidden" role="dialog" aria-label="Navigation">
          <button aria-label="Close menu" className="absolute inset-0 bg-scrim" onClick={() => setDrawerOpen(false)} />
          <div className="relative h-full w-64 overflow-y-auto bg-panel pt-3">
            <Navigation collapsed={false} onNavigate={() => setDrawerOpen(false)} />
          </div>
        </div>
      )}
      <div className="flex min-w-0 flex-1 flex-col">
        {!focusMode && (
          <header className="flex h-12 shrink-0 items-center gap-2 border-b border-line bg-panel px-4">
            <IconButton icon={MenuIcon} label="Open menu" className="md:hidden" onClick={() => setDrawerOpen(true)} />
            <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
            {actions}
            <Button
              onClick={() => palette.setOpen(true)}
              aria-keyshortcuts="Control+K"
              className="w-56 justify-start text-fg-muted"
            >
              <SearchIcon aria-hidden />
              <span className="flex-1 text-left">Search</span>
              <Kbd>{formatShortcut(['cmd+k'])}</Kbd>
            </Button>
            <ThemeMenu />
            {user && (
              <Button variant="ghost" onClick={() => void signOut()} title={user.email}>
                <SignOutIcon aria-hidden />
                Sign out
              </Button>
            )}
          </header>
        )}
        {focusMode && (
          <Button
            className="fixed top-2 right-2 z-30"
            title={`Exit focus mode (${formatShortcut(UI_TOGGLE_FOCUS_MODE.keys)})`}
            onClick={() => setFocusMode(false)}
          >
            Exit focus
          </Button>
        )}
        <main
          id="main-content"
          tabIndex={-1}
          className={classes('min-h-0 min-w-0 flex-1 overflow-auto', !fill && 'p-6')}
          data-path={location.pathname}
        >
          {children}
        </main>
        <PlayerBar />
        <FirstRunGuide className={focusMode ? 'left-4' : collapsed ? 'left-4 md:left-18' : 'left-4 md:left-60'} />
      </div>
    </div>
  );
}
