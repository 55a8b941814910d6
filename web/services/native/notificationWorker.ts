/**
 * Registers the push-notification worker "/sw.js" where the browser offers notifications and
 * service workers. The desktop shell offers neither; the interface then simply goes without.
 */
export type NotificationSupport = 'available' | 'unavailable';

export function notificationSupport(): NotificationSupport {
  return typeof Notification !== 'undefined' && 'serviceWorker' in navigator && window.isSecureContext
    ? 'available'
    : 'unavailable';
}

export async function registerNotificationWorker(): Promise<ServiceWorkerRegistration | undefined> {
  if (notificationSupport() === 'unavailable') return undefined;
  try {
    return await navigator.serviceWorker.register('/sw.js', { scope: '/' });
  } catch (error) {
    console.warn('Notification worker not registered:', error);
    return undefined;
  }
}
