// A Web Audio Module of our own for tests: a gain of 0.5 with one parameter, "Out/Level_Gain"
// (0–2), reporting 64 samples of latency, and marking itself destroyed.
export default class HalfGain {
  static async createInstance(groupId, audioContext) {
    const audioNode = new GainNode(audioContext, { gain: 0.5 });
    const info = {
      gain: {
        id: 'gain',
        label: 'Out/Level_Gain',
        type: 'float',
        minValue: 0,
        maxValue: 2,
        defaultValue: 0.5,
        units: 'x',
      },
    };
    Object.assign(audioNode, {
      destroyed: false,
      getParameterInfo: async () => info,
      getParameterValues: async (_normalized, id) => ({ [id]: { id, value: audioNode.gain.value, normalized: false } }),
      setParameterValues: async (values) => {
        if (values.gain) audioNode.gain.value = values.gain.value;
      },
      getCompensationDelay: () => 64,
      destroy: () => {
        audioNode.destroyed = true;
      },
    });
    const descriptor = { name: 'Half Gain', vendor: 'Quorvale Tests', version: '1.0.0', keywords: ['utility'] };
    return { groupId, audioNode, descriptor };
  }
}
