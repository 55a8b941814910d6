import { fileURLToPath } from 'node:url';

// Sources run from src/ (through tsx) and from dist/src/ once built; both find the same folders.
const backendRoot = fileURLToPath(new URL(import.meta.url.includes('/dist/src/') ? '../../' : '../', import.meta.url));

export const schemaDir = `${backendRoot}schema`;
export const functionsDir = import.meta.url.includes('/dist/src/')
  ? `${backendRoot}dist/functions`
  : `${backendRoot}functions`;
