import { showPrompt } from '../../ui/dialogs/dialogQueue';
import { showErrorWithHelp } from '../../services/diagnostics/page';
import { showNotice } from '../../ui/notices';

/**
 * Copies a link, through a hidden read-only field when the clipboard interface is missing. A
 * blocked clipboard offers the link in a dialog to copy by hand. True when it was copied.
 */
export async function copyLink(link: string, label?: string): Promise<boolean> {
  try {
    if (navigator.clipboard) await navigator.clipboard.writeText(link);
    else copyThroughField(link);
    showNotice({ kind: 'success', title: label ? `Copied link to "${label}"` : 'Link copied' });
    return true;
  } catch {
    showErrorWithHelp("Couldn't copy the link", {
      topic: 'generic',
      report: false,
      actionLabel: 'Show link',
      onAction: () =>
        void showPrompt({
          title: 'Copy this link',
          description: 'Clipboard access was blocked. Select the link below and copy it.',
          defaultValue: link,
          confirmText: 'Done',
        }),
    });
    return false;
  }
}

function copyThroughField(text: string): void {
  const field = document.createElement('textarea');
  field.value = text;
  field.readOnly = true;
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.append(field);
  field.select();
  const copied = document.execCommand('copy');
  field.remove();
  if (!copied) throw new Error('copy refused');
}
