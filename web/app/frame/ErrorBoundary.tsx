import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useRouteError } from 'react-router';

/** Keeps one failing page from blanking the whole window; offers a reload. */
export class ErrorBoundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  override state = { error: null as Error | null };

  static getDerivedStateFromError(error: Error) {
    return { error };
  }

  override componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('Interface error:', error, info.componentStack);
  }

  override render() {
    if (!this.state.error) return this.props.children;
    return <ErrorScreen message={this.state.error.message} />;
  }
}

/** What a failure leaves on screen: its message and a way out. */
export function ErrorScreen({ message }: { message: string }) {
  return (
    <div role="alert" className="flex min-h-screen flex-col items-center justify-center gap-3 p-8 text-center">
      <h1 className="text-xl font-semibold">Something went wrong.</h1>
      <p className="text-fg-muted">{message}</p>
      <button className="rounded bg-accent px-3 py-1.5 text-sm text-white" onClick={() => location.reload()}>
        Reload
      </button>
    </div>
  );
}

/** A failure of the frame itself, caught by the router; a page's failures stay inside the frame. */
export function FrameError() {
  const error = useRouteError();
  return <ErrorScreen message={error instanceof Error ? error.message : String(error)} />;
}
