/**
 * The dashboard's quick-start templates: each fills the new-project form and gives the project a
 * track layout to start from (empty tracks, coloured by their stem type).
 */
import type { TrackType } from '../model/types';

export interface TemplateTrack {
  name: string;
  type: Extract<TrackType, 'audio' | 'midi'>;
  color: string;
  volume: number;
  pan: number;
}

export interface QuickStartTemplate {
  name: string;
  description: string;
  bpm: number;
  key: string;
  /** Seconds. */
  duration: number;
  tags: string[];
  tracks: TemplateTrack[];
}

const STEM_COLORS = {
  drums: '#EF4444',
  bass: '#F97316',
  vocal: '#EC4899',
  fx: '#A855F7',
  piano: '#3B82F6',
  guitar: '#22C55E',
  synth: '#06B6D4',
  strings: '#F59E0B',
  brass: '#EAB308',
  pad: '#8B5CF6',
} as const;

type Stem = keyof typeof STEM_COLORS;

const track = (name: string, type: TemplateTrack['type'], stem: Stem, volume: number, pan = 0): TemplateTrack => ({
  name,
  type,
  color: STEM_COLORS[stem],
  volume,
  pan,
});

export const QUICK_START_TEMPLATES: QuickStartTemplate[] = [
  {
    name: 'Electronic Dance',
    description: 'Perfect for electronic and dance music',
    bpm: 128,
    key: 'C',
    duration: 60,
    tags: ['electronic', 'dance', 'edm'],
    tracks: [
      track('Kick', 'audio', 'drums', 0.85),
      track('Drums', 'midi', 'drums', 0.75),
      track('Bass', 'midi', 'bass', 0.8),
      track('Synth', 'midi', 'synth', 0.7),
      track('Pad', 'midi', 'pad', 0.5),
      track('FX', 'audio', 'fx', 0.6),
    ],
  },
  {
    name: 'Hip Hop Beat',
    description: 'Ideal for rap and hip-hop tracks',
    bpm: 90,
    key: 'G',
    duration: 45,
    tags: ['hip-hop', 'rap', 'beats'],
    tracks: [
      track('Drums', 'midi', 'drums', 0.85),
      track('808', 'midi', 'bass', 0.8),
      track('Sample', 'audio', 'piano', 0.7),
      track('Vocals', 'audio', 'vocal', 0.85),
    ],
  },
  {
    name: 'Acoustic Folk',
    description: 'Great for folk and acoustic music',
    bpm: 100,
    key: 'D',
    duration: 90,
    tags: ['folk', 'acoustic', 'organic'],
    tracks: [
      track('Acoustic Guitar', 'audio', 'guitar', 0.75, -0.2),
      track('Vocals', 'audio', 'vocal', 0.85),
      track('Bass', 'audio', 'bass', 0.7),
      track('Percussion', 'audio', 'drums', 0.6, 0.2),
    ],
  },
  {
    name: 'Cinematic Score',
    description: 'Epic orchestral and cinematic pieces',
    bpm: 80,
    key: 'A',
    duration: 120,
    tags: ['cinematic', 'orchestral', 'epic'],
    tracks: [
      track('Strings', 'midi', 'strings', 0.75),
      track('Brass', 'midi', 'brass', 0.7),
      track('Piano', 'midi', 'piano', 0.65),
      track('Percussion', 'audio', 'drums', 0.7),
      track('Atmos Pad', 'midi', 'pad', 0.5),
    ],
  },
  {
    name: 'Lo-Fi Chill',
    description: 'Relaxed lo-fi beats and vibes',
    bpm: 75,
    key: 'F',
    duration: 60,
    tags: ['lofi', 'chill', 'beats'],
    tracks: [
      track('Drums', 'audio', 'drums', 0.75),
      track('Keys', 'midi', 'piano', 0.7),
      track('Bass', 'midi', 'bass', 0.7),
      track('Vinyl Noise', 'audio', 'fx', 0.35),
    ],
  },
  {
    name: 'Synthwave Retro',
    description: '80s inspired synthwave sounds',
    bpm: 110,
    key: 'A',
    duration: 90,
    tags: ['synthwave', 'retro', '80s'],
    tracks: [
      track('Drums', 'midi', 'drums', 0.8),
      track('Bass', 'midi', 'bass', 0.75),
      track('Arp', 'midi', 'synth', 0.65, -0.2),
      track('Pad', 'midi', 'pad', 0.55, 0.2),
    ],
  },
  {
    name: 'Podcast Intro',
    description: 'Short branded podcast intro/outro',
    bpm: 100,
    key: 'C',
    duration: 15,
    tags: ['podcast', 'intro', 'branding'],
    tracks: [track('Voice', 'audio', 'vocal', 0.9), track('Music Bed', 'audio', 'synth', 0.6)],
  },
  {
    name: 'Ambient Meditation',
    description: 'Calming ambient soundscapes',
    bpm: 60,
    key: 'E',
    duration: 180,
    tags: ['ambient', 'meditation', 'calm'],
    tracks: [
      track('Drone', 'midi', 'pad', 0.6),
      track('Textures', 'audio', 'fx', 0.5),
      track('Bells', 'midi', 'piano', 0.55),
    ],
  },
];
