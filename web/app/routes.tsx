import { lazy, type ComponentType, type ReactNode } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { PlaceholderPage, InfoPage } from '../pages/PlaceholderPage';
import { loadPage } from '../services/diagnostics/page';
import { FrameError } from './frame/ErrorBoundary';
import { FrameLayout } from './frame/FrameLayout';
import { RequireAuth } from './frame/RequireAuth';

/**
 * Pages load on first visit; `name` picks a named export and names the page for recovery from a
 * deployment that replaced its code.
 */
function lazyPage<M extends Record<string, unknown>>(load: () => Promise<M>, name: keyof M & string) {
  return lazy(async () => ({ default: (await loadPage(name, load))[name] as ComponentType }));
}

const HomePage = lazyPage(() => import('../pages/HomePage'), 'HomePage');
const AuthPage = lazyPage(() => import('../pages/auth/AuthPage'), 'AuthPage');
const ConfirmEmailPage = lazyPage(() => import('../pages/auth/ConfirmEmailPage'), 'ConfirmEmailPage');
const ResetPasswordPage = lazyPage(() => import('../pages/auth/ResetPasswordPage'), 'ResetPasswordPage');
const DesktopHandoffPage = lazyPage(() => import('../pages/auth/DesktopHandoffPage'), 'DesktopHandoffPage');
const SettingsPage = lazyPage(() => import('../pages/settings/SettingsPage'), 'SettingsPage');
const PluginSettingsPage = lazyPage(() => import('../pages/settings/PluginSettingsPage'), 'PluginSettingsPage');
const StudioPage = lazyPage(() => import('../pages/studioScreen/StudioPage'), 'StudioPage');
const GeneratePage = lazyPage(() => import('../pages/generate/GeneratePage'), 'GeneratePage');
const AiMusiciansPage = lazyPage(() => import('../pages/musicians/AiMusiciansPage'), 'AiMusiciansPage');
const DashboardPage = lazyPage(() => import('../pages/dashboard/DashboardPage'), 'DashboardPage');
const SoundsPage = lazyPage(() => import('../pages/sounds/SoundsPage'), 'SoundsPage');
const DiscoverPage = lazyPage(() => import('../pages/sounds/DiscoverPage'), 'DiscoverPage');
const SharedGenerationPage = lazyPage(() => import('../pages/share/SharedGenerationPage'), 'SharedGenerationPage');
const NotFoundPage = lazyPage(() => import('../pages/NotFoundPage'), 'default');

const signedIn = (page: ReactNode) => <RequireAuth>{page}</RequireAuth>;

/** Pages that later work fills in: titled, saying what they will hold, behind sign-in until then. */
const PLACEHOLDERS: [path: string, title: string, purpose: string][] = [
  ['/agent', 'AI Agent', 'An assistant that arranges, mixes and edits your project when you ask in words.'],
  ['/teams', 'Teams', 'The people you make music with, and the projects you share with them.'],
];

const INFO_PAGES: [path: string, title: string, purpose?: string][] = [
  [
    '/play/:id',
    'Shared project',
    'This page will play a song someone shared with you: its mix, with play, pause and a position to jump to. The player is still being built; until then, ask them to send you an export of the song.',
  ],
  ['/about', 'About'],
  ['/features', 'Features'],
  ['/pricing', 'Pricing'],
  ['/blog', 'Blog'],
  ['/contact', 'Contact'],
  ['/terms', 'Terms of Service'],
  ['/privacy', 'Privacy Policy'],
  ['/changelog', 'Changelog'],
  ['/download', 'Download'],
];

export const appRoutes: RouteObject[] = [
  {
    element: <FrameLayout />,
    errorElement: <FrameError />,
    children: [
      { path: '/', element: <HomePage /> },
      { path: '/auth', element: <AuthPage /> },
      // Short addresses people type or share for the sign-in page's two modes.
      { path: '/login', element: <Navigate to="/auth" replace /> },
      { path: '/signup', element: <Navigate to="/auth?mode=signup" replace /> },
      { path: '/auth/desktop', element: <DesktopHandoffPage /> },
      { path: '/auth/confirm', element: <ConfirmEmailPage /> },
      { path: '/reset-password', element: <ResetPasswordPage /> },
      { path: '/settings', element: signedIn(<SettingsPage />) },
      { path: '/settings/plugins', element: <PluginSettingsPage /> },
      { path: '/studio', element: signedIn(<StudioPage />) },
      { path: '/dashboard', element: signedIn(<DashboardPage />) },
      { path: '/sounds', element: signedIn(<SoundsPage />) },
      { path: '/discover', element: signedIn(<DiscoverPage />) },
      { path: '/s/:id', element: <SharedGenerationPage /> },
      { path: '/generate', element: signedIn(<GeneratePage />) },
      { path: '/ai-musicians', element: signedIn(<AiMusiciansPage />) },
      ...PLACEHOLDERS.map(([path, title, purpose]) => ({
        path,
        element: signedIn(<PlaceholderPage title={title} purpose={purpose} />),
      })),
      ...INFO_PAGES.map(([path, title, purpose]) => ({ path, element: <InfoPage title={title} purpose={purpose} /> })),
      { path: '*', element: <NotFoundPage /> },
    ],
  },
];
