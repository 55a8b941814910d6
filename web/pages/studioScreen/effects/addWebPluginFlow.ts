import { approvalPrompt } from '../../../audio/chains/wamOrigins';
import { feedback } from '../../../services/feedback';
import { getCatalogue } from '../../../services/native/catalogueStore';
import { addWebPlugin } from '../../../services/webPlugins/addWebPlugin';
import type { ChainOwner } from '../../../studio/edit/effectChain';
import { addExternalEffect } from '../../../studio/store/effectActions';
import { showConfirm, showPrompt } from '../../../ui/dialogs/dialogQueue';

const askApproval = (origin: string) =>
  showConfirm({ title: 'Allow this developer?', description: approvalPrompt(origin), confirmText: 'Allow' });

/** "Add plugin by URL": asks for a Web Audio Module's address, adds it to the catalogue and inserts it. */
export async function addWebPluginByUrl(owner: ChainOwner): Promise<void> {
  const url = await showPrompt({
    title: 'Add plugin by URL',
    description: 'The address of a Web Audio Module. It runs inside Quorvale, so add only plugins you trust.',
    placeholder: 'https://plugins.example.com/index.js',
    confirmText: 'Add plugin',
  });
  if (url === null || !url.trim()) return;
  const outcome = await addWebPlugin(url, askApproval);
  if ('error' in outcome) {
    feedback.notify({ kind: 'error', title: outcome.error });
    return;
  }
  addExternalEffect(owner, getCatalogue().plugins, outcome.info.uid);
}
