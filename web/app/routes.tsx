import { lazy, type ComponentType, type ReactNode } from 'react';
import type { RouteObject } from 'react-router';
import { PlaceholderPage, InfoPage } from '../pages/PlaceholderPage';
import { FrameError } from './frame/ErrorBoundary';
import { FrameLayout } from './frame/FrameLayout';
import { RequireAuth } from './frame/RequireAuth';

/** Pages load on first visit; `name` picks a named export. */
function lazyPage<M extends Record<string, unknown>>(load: () => Promise<M>, name: keyof M) {
  return lazy(async () => ({ default: (await load())[name] as ComponentType }));
}

const HomePage = lazyPage(() => import('../pages/HomePage'), 'HomePage');
const AuthPage = lazyPage(() => import('../pages/auth/AuthPage'), 'AuthPage');
const ConfirmEmailPage = lazyPage(() => import('../pages/auth/ConfirmEmailPage'), 'ConfirmEmailPage');
const ResetPasswordPage = lazyPage(() => import('../pages/auth/ResetPasswordPage'), 'ResetPasswordPage');
const DesktopHandoffPage = lazyPage(() => import('../pages/auth/DesktopHandoffPage'), 'DesktopHandoffPage');
const SettingsPage = lazyPage(() => import('../pages/settings/SettingsPage'), 'SettingsPage');
const PluginSettingsPage = lazyPage(() => import('../pages/settings/PluginSettingsPage'), 'PluginSettingsPage');
const StudioPage = lazyPage(() => import('../pages/studioScreen/StudioPage'), 'StudioPage');
const NotFoundPage = lazyPage(() => import('../pages/NotFoundPage'), 'default');

const signedIn = (page: ReactNode) => <RequireAuth>{page}</RequireAuth>;

/** Pages that later work fills in: a titled placeholder behind sign-in until then. */
const PLACEHOLDERS: [path: string, title: string][] = [
  ['/dashboard', 'Dashboard'],
  ['/sounds', 'My Sounds'],
  ['/discover', 'Discover'],
  ['/generate', 'Generate'],
  ['/ai-musicians', 'AI Musicians'],
  ['/agent', 'AI Agent'],
  ['/teams', 'Teams'],
];

const INFO_PAGES: [path: string, title: string][] = [
  ['/s/:id', 'Shared generation'],
  ['/play/:id', 'Shared project'],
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
      { path: '/auth/desktop', element: <DesktopHandoffPage /> },
      { path: '/auth/confirm', element: <ConfirmEmailPage /> },
      { path: '/reset-password', element: <ResetPasswordPage /> },
      { path: '/settings', element: signedIn(<SettingsPage />) },
      { path: '/settings/plugins', element: <PluginSettingsPage /> },
      { path: '/studio', element: signedIn(<StudioPage />) },
      ...PLACEHOLDERS.map(([path, title]) => ({ path, element: signedIn(<PlaceholderPage title={title} />) })),
      ...INFO_PAGES.map(([path, title]) => ({ path, element: <InfoPage title={title} /> })),
      { path: '*', element: <NotFoundPage /> },
    ],
  },
];
