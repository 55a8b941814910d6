/** Help pages for the kinds of failure an error notice can point to. */
export type HelpTopic = 'generic' | 'auth' | 'upload' | 'generate' | 'export' | 'billing' | 'network';

export const HELP_TOPICS: Record<HelpTopic, { page: string; label: string }> = {
  generic: { page: '/contact', label: 'Help' },
  auth: { page: '/contact?topic=auth#sign-in-issues', label: 'Auth help' },
  upload: { page: '/contact?topic=upload#upload-troubleshooting', label: 'Upload help' },
  generate: { page: '/contact?topic=generate#generation-troubleshooting', label: 'Generation help' },
  export: { page: '/contact?topic=export#export-troubleshooting', label: 'Export help' },
  billing: { page: '/contact?topic=billing#billing-faq', label: 'Billing help' },
  network: { page: '/contact?topic=network#connectivity-issues', label: 'Network help' },
};

export const SUPPORT_EMAIL = 'support@quorvale.app';

export function helpTopic(topic: string | undefined): HelpTopic {
  return topic !== undefined && topic in HELP_TOPICS ? (topic as HelpTopic) : 'generic';
}

/** Opens the topic's help page in a new tab without an opener; where none opens, starts a mail to support. */
export function openHelp(topic: HelpTopic, subject: string): void {
  // Not the "noopener" feature: with it the browser answers null even for a tab it opened.
  const tab = window.open(HELP_TOPICS[topic].page, '_blank');
  if (tab) tab.opener = null;
  else window.location.href = `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(subject)}`;
}
