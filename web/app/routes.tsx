import { Route, Routes } from 'react-router';
import { DesktopHandoffPage } from '../pages/auth/DesktopHandoffPage';
import { HomePage } from '../pages/HomePage';
import { PluginSettingsPage } from '../pages/settings/PluginSettingsPage';

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<HomePage />} />
      <Route path="/auth/desktop" element={<DesktopHandoffPage />} />
      <Route path="/settings/plugins" element={<PluginSettingsPage />} />
    </Routes>
  );
}
