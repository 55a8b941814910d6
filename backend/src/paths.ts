import { fileURLToPath } from 'node:url';

// Sources run from src/ (through tsx) and from dist/backend/src/ once built (the build also holds
// the shared loudness meter from web/, hence the extra level); both find the same folders.
const built = import.meta.url.includes('/dist/backend/src/');
const backendRoot = fileURLToPath(new URL(built ? '../../../' : '../', import.meta.url));

export const schemaDir = `${backendRoot}schema`;
export const functionsDir = fileURLToPath(new URL('../functions', import.meta.url));
