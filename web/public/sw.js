// The interface's one service worker, at scope "/": push notifications. Other offline work (the
// audio cache) joins this worker instead of registering a second one over the same scope.
importScripts('/audio-cache-sw.js');
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('push', (event) => {
  let data = {};
  try {
    data = event.data ? event.data.json() : {};
  } catch {
    data = {};
  }
  const text = (value, fallback) => (typeof value === 'string' && value.trim() ? value : fallback);
  event.waitUntil(
    self.registration.showNotification(text(data.title, 'Quorvale'), {
      body: text(data.body, 'You have a new notification'),
      icon: '/icon-192.png',
      badge: '/icon-192.png',
      vibrate: [100, 50, 100],
      data: { url: text(data.url, '/') },
    }),
  );
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const target = new URL(event.notification.data?.url ?? '/', self.location.origin);
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
      const open = windows.find((client) => new URL(client.url).origin === self.location.origin);
      if (open) return open.focus();
      // Only addresses of this interface: a push message cannot send the user elsewhere.
      return self.clients.openWindow(target.origin === self.location.origin ? target.href : '/');
    }),
  );
});
