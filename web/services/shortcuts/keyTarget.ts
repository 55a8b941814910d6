/** What the focused element means for a key press: typing, or a control that owns the key. */

const TEXT_INPUT_TYPES = new Set([
  'text',
  'search',
  'email',
  'password',
  'url',
  'tel',
  'number',
  'date',
  'time',
  'datetime-local',
  'month',
  'week',
]);

export function isTextEntry(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  if (element instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(element.type);
  if (element instanceof HTMLElement && element.isContentEditable) return true;
  return element.getAttribute('role') === 'listbox' || element.getAttribute('role') === 'textbox';
}

const BUTTON_ROLES = [
  'button',
  'menuitem',
  'menuitemradio',
  'menuitemcheckbox',
  'option',
  'checkbox',
  'radio',
  'switch',
  'tab',
];
const BUTTON_LIKE = ['button', ...BUTTON_ROLES.map((role) => `[role="${role}"]`)].join(',');
const OWNING_CONTAINERS = [
  'dialog',
  ...['dialog', 'alertdialog', 'menu', 'menubar', 'listbox', 'tree'].map((role) => `[role="${role}"]`),
].join(',');

/** Space on a keyboard-focused button-like control, or Space or Escape inside a dialog, menu or list. */
export function isOwnedByElement(key: string, element: Element | null): boolean {
  if (!element || (key !== ' ' && key !== 'Escape')) return false;
  if (element.closest(OWNING_CONTAINERS)) return true;
  return key === ' ' && element.matches(BUTTON_LIKE) && element.matches(':focus-visible');
}
