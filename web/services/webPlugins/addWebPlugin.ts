import { catalogue } from '../native/catalogueStore';
import type { PluginInfo } from '../native/pluginRecords';
import { approveOrigin, isOriginApproved } from './trustedOrigins';
import { loadWamPlugin } from './wamHost';

/** Asks the user whether plug-ins from an origin may run; the caller words and shows the question. */
export type AskApproval = (origin: string) => Promise<boolean>;

/**
 * Adds the Web Audio Module at `url` to the plug-in catalogue. An origin that may serve plug-ins but
 * is not yet trusted is put to the user first, and remembered when they approve; the module is then
 * loaded once, in a context of its own, to describe it.
 */
export async function addWebPlugin(url: string, ask: AskApproval): Promise<{ info: PluginInfo } | { error: string }> {
  const approved = async (origin: string) => {
    if (isOriginApproved(origin)) return true;
    if (!(await ask(origin))) return false;
    approveOrigin(origin);
    return true;
  };
  const context = new OfflineAudioContext({ numberOfChannels: 2, length: 128, sampleRate: 48_000 });
  const outcome = await loadWamPlugin(url.trim(), context, 'catalogue', { approved });
  if ('error' in outcome) return outcome;
  outcome.instance.dispose();
  catalogue.upsertPlugin(outcome.info);
  return { info: outcome.info };
}
