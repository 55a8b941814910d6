export {
  adoptLocalBackendKey,
  adoptSession,
  backendClient,
  configureBackend,
  currentBackendConfig,
  currentSession,
  onSessionChange,
  BackendNotConfiguredError,
} from './client';
export { backendConfig, LOCAL_BACKEND_URL, type BackendConfig } from './config';
export { InvokeError, InvokeTimeoutError, NetworkUnavailableError, isAbortError } from './errors';
export {
  DEFAULT_INVOKE_TIMEOUT_MS,
  GENERATION_TIMEOUT_MS,
  invokeServerFunction,
  setInvokeFailureReporter,
  type InvokeFailure,
  type InvokeOptions,
  type InvokeResult,
} from './invoke';
