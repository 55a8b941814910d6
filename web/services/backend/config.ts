/**
 * Where the backend lives. Both values are build settings; without them the interface talks to
 * the local backend on this computer. The public key identifies the installation, not a person,
 * so it may ship inside the interface.
 */
export interface BackendConfig {
  url: string;
  publicKey: string;
}

export const LOCAL_BACKEND_URL = 'http://127.0.0.1:54321';

interface BuildSettings {
  VITE_QUORVALE_BACKEND_URL?: string;
  VITE_QUORVALE_BACKEND_KEY?: string;
}

export function readBackendConfig(settings: BuildSettings): BackendConfig {
  const url = settings.VITE_QUORVALE_BACKEND_URL?.trim() || LOCAL_BACKEND_URL;
  return { url: url.replace(/\/+$/, ''), publicKey: settings.VITE_QUORVALE_BACKEND_KEY?.trim() ?? '' };
}

export const backendConfig: BackendConfig = readBackendConfig(import.meta.env as BuildSettings);
