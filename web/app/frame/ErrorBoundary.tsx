import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useRouteError } from 'react-router';
import { Button } from '../../ui/Button';

/** Resets closer together than this count towards reloading the page instead. */
const RESET_WINDOW_MS = 10_000;
const RESETS_BEFORE_RELOAD = 3;

interface BoundaryState {
  error: Error | null;
}

/**
 * Keeps one failing page from blanking the whole window. The failure is announced as "app:error"
 * (diagnostics report it) and replaced by a panel that tries again or reloads; trying again
 * three times within ten seconds reloads, since the page is evidently stuck.
 */
export class ErrorBoundary extends Component<{ children: ReactNode; fallback?: ReactNode }, BoundaryState> {
  override state: BoundaryState = { error: null };
  private resets = 0;
  private lastReset = 0;

  static getDerivedStateFromError(error: Error): BoundaryState {
    return { error };
  }

  override componentDidCatch(error: Error, errorInfo: ErrorInfo) {
    console.error('ErrorBoundary caught an error:', error, errorInfo.componentStack);
    window.dispatchEvent(new CustomEvent('app:error', { detail: { error, errorInfo } }));
  }

  private tryAgain = () => {
    const now = Date.now();
    this.resets = now - this.lastReset > RESET_WINDOW_MS ? 1 : this.resets + 1;
    this.lastReset = now;
    if (this.resets >= RESETS_BEFORE_RELOAD) location.reload();
    else this.setState({ error: null });
  };

  override render() {
    if (!this.state.error) return this.props.children;
    return this.props.fallback ?? <ErrorScreen message={this.state.error.message} onTryAgain={this.tryAgain} />;
  }
}

/** What a failure leaves on screen: what happened, its details on request, and ways out. */
export function ErrorScreen({ message, onTryAgain }: { message: string; onTryAgain?: () => void }) {
  return (
    <div role="alert" className="flex min-h-[60vh] flex-1 flex-col items-center justify-center gap-4 p-8 text-center">
      <h1 className="text-xl font-semibold">Something went wrong</h1>
      <p className="max-w-md text-sm text-fg-muted">An unexpected error occurred. Please try refreshing the page.</p>
      <details className="w-full max-w-md rounded-md border border-line bg-panel px-3 py-2 text-left text-sm">
        <summary className="cursor-pointer text-fg-muted">Error details</summary>
        <pre className="mt-2 font-mono text-xs break-words whitespace-pre-wrap text-fg">{message}</pre>
      </details>
      <div className="flex gap-2">
        {onTryAgain && <Button onClick={onTryAgain}>Try Again</Button>}
        <Button variant="primary" onClick={() => location.reload()}>
          Reload Page
        </Button>
      </div>
    </div>
  );
}

/** A failure of the frame itself, caught by the router; a page's failures stay inside the frame. */
export function FrameError() {
  const error = useRouteError();
  return <ErrorScreen message={error instanceof Error ? error.message : String(error)} />;
}
