import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { Route, Routes } from 'react-router';
import { PlaceholderPage, InfoPage } from '../pages/PlaceholderPage';
import { Spinner } from '../ui/Spinner';
import { ErrorBoundary } from './frame/ErrorBoundary';
import { RequireAuth } from './session/RequireAuth';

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
const StudioPage = lazyPage(() => import('../pages/studio/StudioPage'), 'StudioPage');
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

function Loading() {
  return (
    <div className="flex min-h-screen items-center justify-center gap-2 text-neutral-400" role="status">
      <Spinner /> Loading...
    </div>
  );
}

export function AppRoutes() {
  return (
    <>
      <a
        href="#main-content"
        className="sr-only z-50 rounded bg-sky-600 px-3 py-2 text-white focus:not-sr-only focus:fixed focus:top-2 focus:left-2"
      >
        Skip to main content
      </a>
      <ErrorBoundary>
        <Suspense fallback={<Loading />}>
          <Routes>
            <Route path="/" element={<HomePage />} />
            <Route path="/auth" element={<AuthPage />} />
            <Route path="/auth/desktop" element={<DesktopHandoffPage />} />
            <Route path="/auth/confirm" element={<ConfirmEmailPage />} />
            <Route path="/reset-password" element={<ResetPasswordPage />} />
            <Route path="/settings" element={signedIn(<SettingsPage />)} />
            <Route path="/settings/plugins" element={<PluginSettingsPage />} />
            <Route path="/studio" element={signedIn(<StudioPage />)} />
            {PLACEHOLDERS.map(([path, title]) => (
              <Route key={path} path={path} element={signedIn(<PlaceholderPage title={title} />)} />
            ))}
            {INFO_PAGES.map(([path, title]) => (
              <Route key={path} path={path} element={<InfoPage title={title} />} />
            ))}
            <Route path="*" element={<NotFoundPage />} />
          </Routes>
        </Suspense>
      </ErrorBoundary>
    </>
  );
}
