import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { fetchOwnErrorReports } from '../../services/backend/clientReports';
import { fetchAnalyticsOptOut } from '../../services/backend/preferences';
import { readConsent } from '../../services/diagnostics/consent';
import {
  diagnosticsSummary,
  recentErrors,
  showErrorWithHelp,
  storeAnalyticsChoice,
} from '../../services/diagnostics/page';
import { useAuth } from '../../services/session/AuthProvider';
import { Button } from '../../ui/Button';
import { Toggle } from '../../ui/Toggle';
import { showNotice } from '../../ui/notices';

const CONSENT_TEXT = { accepted: 'accepted', declined: 'declined', none: 'not answered yet' } as const;

/** The account's choice applies only where the browser's cookie answer allows analytics too. */
const CONSENT_LIMIT = {
  accepted: undefined,
  declined: 'This browser declined analytics cookies, so it sends no usage counts either way.',
  none: 'Nothing is sent from this browser until its cookie question is answered.',
} as const;

function time(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleString();
}

function ErrorList({ entries, empty }: { entries: { at: string; source: string; message: string }[]; empty: string }) {
  if (entries.length === 0) return <p className="text-sm text-fg-subtle">{empty}</p>;
  return (
    <ul className="flex flex-col divide-y divide-line rounded-md border border-line text-xs">
      {entries.map((entry, index) => (
        <li key={index} className="flex flex-col gap-0.5 px-3 py-2">
          <span className="text-fg-subtle">
            {time(entry.at)} · {entry.source}
          </span>
          <span className="font-mono break-words text-fg">{entry.message}</span>
        </li>
      ))}
    </ul>
  );
}

/**
 * Privacy and diagnostics: the analytics switch, what this page has recorded, the reports kept for
 * the account, and a summary to copy for support.
 */
export function DiagnosticsSettings() {
  const { user } = useAuth();
  const userId = user?.id;
  const cache = useQueryClient();
  const optOut = useQuery({
    queryKey: ['analytics-opt-out', userId],
    queryFn: () => fetchAnalyticsOptOut(userId as string),
    enabled: userId !== undefined,
  });
  const stored = useQuery({
    queryKey: ['own-error-reports', userId],
    queryFn: () => fetchOwnErrorReports(userId as string),
    enabled: userId !== undefined,
  });
  const [pending, setPending] = useState<boolean | undefined>();
  const share = pending ?? !(optOut.data ?? false);
  const summary = diagnosticsSummary();
  const local = recentErrors(10);
  const consent = readConsent() ?? 'none';

  const choose = async (next: boolean) => {
    if (!userId) return;
    setPending(next);
    try {
      await storeAnalyticsChoice(userId, next);
      cache.setQueryData(['analytics-opt-out', userId], !next);
    } catch (error) {
      showErrorWithHelp("Couldn't save your analytics preference", { error, topic: 'network' });
    } finally {
      setPending(undefined);
    }
  };

  const copy = async () => {
    const text = JSON.stringify({ ...summary, recentErrors: local }, null, 2);
    try {
      await navigator.clipboard.writeText(text);
      showNotice({ kind: 'success', title: 'Diagnostics copied' });
    } catch {
      showNotice({ kind: 'warning', title: 'The clipboard is not available here' });
    }
  };

  return (
    <section aria-labelledby="diagnostics-heading" className="flex flex-col gap-4">
      <h2 id="diagnostics-heading" className="text-base font-semibold">
        Privacy and diagnostics
      </h2>
      <Toggle
        label="Share usage analytics"
        description="Counts of pages opened and tools used, to see what to improve. Never your prompts, lyrics, chats or audio."
        checked={share}
        disabled={!userId || optOut.isPending}
        onCheckedChange={(next) => void choose(next)}
      />
      {CONSENT_LIMIT[consent] && <p className="-mt-2 text-xs text-fg-subtle">{CONSENT_LIMIT[consent]}</p>}
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-xs">
        <dt className="text-fg-subtle">Cookie answer</dt>
        <dd>{CONSENT_TEXT[consent]}</dd>
        <dt className="text-fg-subtle">Error reports</dt>
        <dd>{summary.telemetryOff ? 'off on this computer' : 'sent, with personal data removed'}</dd>
        <dt className="text-fg-subtle">Version</dt>
        <dd className="font-mono">
          {summary.appVersion} · {summary.platform}
        </dd>
      </dl>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">Errors since this page opened</h3>
        <ErrorList entries={local} empty="No errors since this page opened." />
      </div>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">Error reports kept for your account</h3>
        <ErrorList
          entries={(stored.data ?? []).map((report) => ({ ...report, at: report.receivedAt }))}
          empty={stored.isError ? 'The kept reports could not be loaded.' : 'None.'}
        />
      </div>
      <Button className="self-start" onClick={() => void copy()}>
        Copy diagnostics
      </Button>
    </section>
  );
}
