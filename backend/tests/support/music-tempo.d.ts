// The package ships JavaScript only; this is the part of it the listening checks use.
declare module 'music-tempo' {
  export default class MusicTempo {
    constructor(audio: Float32Array | number[], params?: { minBeatInterval?: number; maxBeatInterval?: number });
    /** Beats per minute, as text. */
    tempo: string;
    /** Beat times in seconds. */
    beats: number[];
  }
}
