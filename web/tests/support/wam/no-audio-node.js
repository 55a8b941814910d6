// A Web Audio Module whose instance has no audio node.
export default class Silent {
  static async createInstance(groupId) {
    return { groupId, audioNode: null, descriptor: { name: 'Silent' } };
  }
}
