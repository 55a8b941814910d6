// The Web Audio Modules environment in an audio context's worklet scope: what a module's processor
// reaches as `globalThis.webAudioModules` to join its host's group and pass events to other modules
// of the group. Groups are made when their first module joins.

interface WamProcessor {
  groupId: string;
  instanceId: string;
  scheduleEvents(...events: unknown[]): void;
}

interface Group {
  wams: Map<string, WamProcessor>;
  /** fromId → output → the ids it sends events to. */
  links: Map<string, Map<number, Set<string>>>;
}

const scope = globalThis as unknown as { webAudioModules?: unknown };

if (!scope.webAudioModules) {
  const groups = new Map<string, Group>();
  const moduleScopes = new Map<string, Record<string, unknown>>();
  const group = (groupId: string): Group => {
    let found = groups.get(groupId);
    if (!found) groups.set(groupId, (found = { wams: new Map(), links: new Map() }));
    return found;
  };
  scope.webAudioModules = {
    apiVersion: '2.0.0',
    getModuleScope(moduleId: string) {
      let found = moduleScopes.get(moduleId);
      if (!found) moduleScopes.set(moduleId, (found = {}));
      return found;
    },
    addWam(wam: WamProcessor) {
      group(wam.groupId).wams.set(wam.instanceId, wam);
    },
    removeWam(wam: WamProcessor) {
      const { wams, links } = group(wam.groupId);
      wams.delete(wam.instanceId);
      links.delete(wam.instanceId);
      for (const outputs of links.values()) for (const targets of outputs.values()) targets.delete(wam.instanceId);
    },
    connectEvents(groupId: string, fromId: string, toId: string, output = 0) {
      const { links } = group(groupId);
      let outputs = links.get(fromId);
      if (!outputs) links.set(fromId, (outputs = new Map()));
      let targets = outputs.get(output);
      if (!targets) outputs.set(output, (targets = new Set()));
      targets.add(toId);
    },
    disconnectEvents(groupId: string, fromId: string, toId?: string, output?: number) {
      const outputs = group(groupId).links.get(fromId);
      if (!outputs) return;
      for (const [index, targets] of outputs) {
        if (output !== undefined && index !== output) continue;
        if (toId === undefined) targets.clear();
        else targets.delete(toId);
      }
    },
    emitEvents(from: WamProcessor, ...events: unknown[]) {
      const { wams, links } = group(from.groupId);
      for (const targets of links.get(from.instanceId)?.values() ?? []) {
        for (const id of targets) wams.get(id)?.scheduleEvents(...events);
      }
    },
  };
}
