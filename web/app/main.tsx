import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { startAudioCacheIfOn } from '../services/audioCache';
import { adoptLocalBackendKey } from '../services/backend';
import { installDiagnostics } from '../services/diagnostics/page';
import { installFeedback } from '../services/feedback';
import { App } from './App';
import { uiFeedback } from '../ui/feedback';
import { applyTheme } from '../ui/theme/theme';
import './index.css';

// First of all, so that failures while the interface starts are reported too.
installDiagnostics();

const root = document.getElementById('root');
if (!root) throw new Error('Root element #root not found. Check your index.html.');

// Studio and service code report to the user through the frame's notice area and dialog host.
installFeedback(uiFeedback);

// Before the first paint, so a light theme never flashes dark.
applyTheme();

// Played audio is kept in the browser only when the user turned the cache on.
startAudioCacheIfOn();

// A build without a backend key learns the local backend's before anything calls it.
void adoptLocalBackendKey().finally(() =>
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
