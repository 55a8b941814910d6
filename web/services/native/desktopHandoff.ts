/**
 * The hand-off page that the system browser reaches after an identity provider: it passes the
 * provider's answer to the desktop app's loopback endpoint. Tokens travel in a POST body, never in
 * an address, so that nothing secret stays in the browser's history.
 */
export type Handoff =
  | { kind: 'not-for-browser' }
  | { kind: 'no-session' }
  | { kind: 'forward'; endpoint: string; params: [string, string][] };

const MAX_PORT = 65_535;

/** `search` and `hash` as in `location`, each with or without its leading "?" or "#". */
export function readHandoff(search: string, hash: string): Handoff {
  const query = new URLSearchParams(search.replace(/^\?/, ''));
  const port = query.get('port') ?? '';
  if (!/^\d{1,5}$/.test(port) || Number(port) < 1 || Number(port) > MAX_PORT) return { kind: 'not-for-browser' };

  const params = new URLSearchParams(hash.replace(/^#/, ''));
  const fillFromQuery = (name: string) => {
    const value = query.get(name);
    if (!params.has(name) && value !== null) params.set(name, value);
  };
  fillFromQuery('state');
  fillFromQuery('error');
  fillFromQuery('error_description');

  if (!params.has('access_token') && !params.has('error')) return { kind: 'no-session' };
  return { kind: 'forward', endpoint: `http://127.0.0.1:${Number(port)}/callback`, params: [...params] };
}

/** Removes the provider's answer from the current history entry before anything else happens. */
export function scrubAddress(): void {
  history.replaceState(history.state, '', location.pathname);
}

/** Navigates to the endpoint by a form POST, so the parameters never form an address. */
export function postToEndpoint(endpoint: string, params: [string, string][]): void {
  const form = document.createElement('form');
  form.method = 'POST';
  form.action = endpoint;
  form.enctype = 'application/x-www-form-urlencoded';
  form.style.display = 'none';
  for (const [name, value] of params) {
    const input = document.createElement('input');
    input.type = 'hidden';
    input.name = name;
    input.value = value;
    form.appendChild(input);
  }
  document.body.appendChild(form);
  form.submit();
}
