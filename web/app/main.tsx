import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { adoptLocalBackendKey } from '../services/backend';
import { App } from './App';
import { applyTheme } from '../ui/theme/theme';
import './index.css';

const root = document.getElementById('root');
if (!root) throw new Error('Root element #root not found. Check your index.html.');

// Before the first paint, so a light theme never flashes dark.
applyTheme();

// A build without a backend key learns the local backend's before anything calls it.
void adoptLocalBackendKey().finally(() =>
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
