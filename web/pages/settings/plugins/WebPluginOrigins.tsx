import { useState } from 'react';
import { Button } from '../../../ui/Button';
import { approvedOrigins, forgetOrigin } from '../../../services/webPlugins/trustedOrigins';

/** The developers whose web plug-ins the user allowed, each with a way to take the permission back. */
export function WebPluginOrigins() {
  const [origins, setOrigins] = useState(approvedOrigins);
  const remove = (origin: string) => {
    forgetOrigin(origin);
    setOrigins(approvedOrigins());
  };
  return (
    <section aria-labelledby="web-plugin-origins" className="flex flex-col gap-2">
      <h2 id="web-plugin-origins" className="text-lg font-semibold">
        Allowed web plug-in developers
      </h2>
      {origins.length === 0 ? (
        <p className="rounded border border-line p-3 text-sm text-fg-muted">
          No developers allowed yet. Adding a plug-in by URL in the effects panel asks first.
        </p>
      ) : (
        <ul className="flex flex-col divide-y divide-line rounded border border-line">
          {origins.map((origin) => (
            <li key={origin} className="flex items-center justify-between gap-3 px-3 py-2 text-sm">
              <span className="font-mono">{origin}</span>
              <Button size="sm" onClick={() => remove(origin)} aria-label={`Remove ${origin}`}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
