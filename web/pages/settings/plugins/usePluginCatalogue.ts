import { useSyncExternalStore } from 'react';
import type { PluginCatalogue } from '../../../services/native/catalogue';
import { getCatalogue, subscribeCatalogue } from '../../../services/native/catalogueStore';

export function usePluginCatalogue(): PluginCatalogue {
  return useSyncExternalStore(subscribeCatalogue, getCatalogue);
}
