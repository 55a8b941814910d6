// Analysers of meter-type inserts, by insert id, for the meter panels to read on each frame.
const analysers = new Map<string, AnalyserNode[]>();

export function registerAnalysers(insertId: string, nodes: AnalyserNode[]): void {
  analysers.set(insertId, nodes);
}

/** Unregisters only when the entry is still the given one, so a rebuilt insert keeps its new analysers. */
export function unregisterAnalysers(insertId: string, nodes?: AnalyserNode[]): void {
  if (!nodes || analysers.get(insertId) === nodes) analysers.delete(insertId);
}

export function getAnalysers(insertId: string): readonly AnalyserNode[] | undefined {
  return analysers.get(insertId);
}
