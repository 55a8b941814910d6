import { useState, type ReactNode } from 'react';
import { Link, NavLink, useLocation } from 'react-router';
import { Button } from '../../ui/Button';
import { useShortcut } from '../../services/shortcuts/KeyboardShortcutsProvider';
import { UI_TOGGLE_FOCUS_MODE } from '../../services/shortcuts/definitions';
import { useAuth } from '../../services/session/AuthProvider';
import { useCommandPalette } from '../../ui/palette/CommandPaletteProvider';
import { ProjectBadge } from '../../ui/ProjectBadge';
import { recentProjects, useRecentList } from '../../services/browserStorage/recentList';
import { FOCUS_MODE, SIDEBAR_COLLAPSED, useStoredFlag } from '../../services/browserStorage/storedFlag';
import { ThemeMenu } from '../../ui/theme/ThemeMenu';

const NAV_GROUPS: { title: string; items: { label: string; to: string; hint?: string }[] }[] = [
  {
    title: 'Create',
    items: [
      { label: 'AI Agent', to: '/agent', hint: 'G A' },
      { label: 'Generate', to: '/generate', hint: 'G G' },
      { label: 'Studio', to: '/studio', hint: 'G S' },
      { label: 'AI Musicians', to: '/ai-musicians' },
    ],
  },
  {
    title: 'Library',
    items: [
      { label: 'Home', to: '/dashboard' },
      { label: 'Discover', to: '/discover', hint: 'G D' },
      { label: 'My Sounds', to: '/sounds', hint: 'G M' },
    ],
  },
  {
    title: 'Account',
    items: [
      { label: 'Teams', to: '/teams' },
      { label: 'Settings', to: '/settings', hint: 'G ,' },
    ],
  },
];

function Navigation({ collapsed, onNavigate }: { collapsed: boolean; onNavigate?: () => void }) {
  const projects = useRecentList(recentProjects);
  return (
    <nav aria-label="Main" className="flex flex-col gap-4 p-2 text-sm">
      {NAV_GROUPS.map((group) => (
        <div key={group.title}>
          {!collapsed && <h2 className="px-2 pb-1 text-xs font-semibold text-neutral-500 uppercase">{group.title}</h2>}
          {group.items.map((item) => (
            <NavLink
              key={item.to}
              to={item.to}
              onClick={onNavigate}
              title={collapsed ? item.label : undefined}
              aria-label={collapsed ? item.label : undefined}
              className={({ isActive }) =>
                `flex items-center justify-between rounded px-2 py-1.5 hover:bg-neutral-800 ${isActive ? 'bg-neutral-800 text-neutral-50' : 'text-neutral-300'}`
              }
            >
              <span>{collapsed ? item.label.charAt(0) : item.label}</span>
              {!collapsed && item.hint && <kbd className="text-[10px] text-neutral-500">{item.hint}</kbd>}
            </NavLink>
          ))}
        </div>
      ))}
      {projects.length > 0 && (
        <div>
          {!collapsed && (
            <h2 className="px-2 pb-1 text-xs font-semibold text-neutral-500 uppercase">Recent projects</h2>
          )}
          {projects.map((project) => (
            <Link
              key={project.id}
              to={`/studio?project=${encodeURIComponent(project.id)}`}
              onClick={onNavigate}
              title={project.name}
              className="flex items-center gap-2 rounded px-2 py-1 text-neutral-300 hover:bg-neutral-800"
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
}: {
  title: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}) {
  const [collapsed, setCollapsed] = useStoredFlag(SIDEBAR_COLLAPSED);
  const [focusMode, setFocusMode] = useStoredFlag(FOCUS_MODE);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const palette = useCommandPalette();
  const { user, signOut } = useAuth();
  const location = useLocation();

  useShortcut(
    {
      id: 'ui.toggleSidebar',
      name: 'Toggle Sidebar',
      description: 'Show/hide sidebar',
      keys: ['cmd+\\'],
      category: 'ui',
      global: true,
    },
    () => setCollapsed(!collapsed),
  );
  useShortcut(UI_TOGGLE_FOCUS_MODE, () => setFocusMode(!focusMode));

  return (
    <div className="flex min-h-screen bg-neutral-950 text-neutral-100">
      {!focusMode && (
        <aside
          className={`hidden shrink-0 border-r border-neutral-800 bg-neutral-900/60 md:block ${collapsed ? 'w-14' : 'w-56'}`}
          data-collapsed={collapsed}
        >
          <div className="flex h-12 items-center justify-between px-3">
            {!collapsed && (
              <Link to="/dashboard" className="font-semibold">
                Quorvale
              </Link>
            )}
            <Button
              variant="ghost"
              aria-label={collapsed ? 'Expand navigation' : 'Collapse navigation'}
              onClick={() => setCollapsed(!collapsed)}
            >
              {collapsed ? '»' : '«'}
            </Button>
          </div>
          <Navigation collapsed={collapsed} />
        </aside>
      )}
      {drawerOpen && (
        <div className="fixed inset-0 z-40 md:hidden" role="dialog" aria-label="Navigation">
          <button
            aria-label="Close menu"
            className="absolute inset-0 bg-black/60"
            onClick={() => setDrawerOpen(false)}
          />
          <div className="relative h-full w-64 bg-neutral-900">
            <Navigation collapsed={false} onNavigate={() => setDrawerOpen(false)} />
          </div>
        </div>
      )}
      <div className="flex min-w-0 flex-1 flex-col">
        {!focusMode && (
          <header className="flex h-12 items-center gap-3 border-b border-neutral-800 px-4">
            <Button variant="ghost" className="md:hidden" aria-label="Open menu" onClick={() => setDrawerOpen(true)}>
              ☰
            </Button>
            <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
            {actions}
            <Button onClick={() => palette.setOpen(true)} aria-keyshortcuts="Control+K">
              Search <kbd className="text-xs text-neutral-400">Ctrl K</kbd>
            </Button>
            <ThemeMenu />
            {user && (
              <Button variant="ghost" onClick={() => void signOut()}>
                Sign out
              </Button>
            )}
          </header>
        )}
        {focusMode && (
          <Button
            className="fixed top-2 right-2 z-30"
            title="Exit focus mode (⌘⇧F)"
            onClick={() => setFocusMode(false)}
          >
            Exit focus
          </Button>
        )}
        <main id="main-content" tabIndex={-1} className="min-w-0 flex-1 p-6" data-path={location.pathname}>
          {children}
        </main>
      </div>
    </div>
  );
}
