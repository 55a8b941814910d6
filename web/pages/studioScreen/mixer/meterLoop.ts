import { RESTING_METER, meterFill, stepMeter, type MeterState } from '../../../audio/mixer/meterBallistics';

/** One drawn stereo meter: its canvas, how to read its peaks, and its ballistics state per side. */
interface DrawnMeter {
  canvas: HTMLCanvasElement;
  read: () => readonly [number, number];
  sides: [MeterState, MeterState];
}

const GREEN = '#2fbf71';
const YELLOW = '#e6c93a';
const RED = '#e5484d';

function colourAt(db: number): string {
  return db >= -3 ? RED : db >= -12 ? YELLOW : GREEN;
}

/** Draws one side: bar, hold line, and the clip lamp as the top three pixels. */
function drawSide(context: CanvasRenderingContext2D, side: MeterState, x: number, width: number, height: number) {
  const lamp = 3;
  const meterHeight = height - lamp - 1;
  const filled = meterFill(side.barDb) * meterHeight;
  context.fillStyle = colourAt(side.barDb);
  context.fillRect(x, height - filled, width, filled);
  const hold = meterFill(side.holdDb) * meterHeight;
  if (hold > 0) {
    context.fillStyle = colourAt(side.holdDb);
    context.fillRect(x, height - hold, width, 1);
  }
  context.fillStyle = side.clip ? RED : '#3b4250';
  context.fillRect(x, 0, width, lamp);
}

/**
 * Every meter of the mixer view on one animation frame: peaks are read, the ballistics stepped and
 * the canvases drawn. Nothing is drawn while the page is hidden (the browser pauses the frames).
 */
export class MeterLoop {
  private readonly meters = new Map<string, DrawnMeter>();
  private frame = 0;
  private last = 0;

  register(id: string, canvas: HTMLCanvasElement | null, read: () => readonly [number, number]): void {
    if (!canvas) {
      this.meters.delete(id);
      return;
    }
    this.meters.set(id, { canvas, read, sides: [RESTING_METER, RESTING_METER] });
  }

  start(): void {
    const tick = (now: number) => {
      const seconds = this.last === 0 ? 0 : (now - this.last) / 1000;
      this.last = now;
      this.draw(seconds);
      this.frame = requestAnimationFrame(tick);
    };
    this.frame = requestAnimationFrame(tick);
  }

  stop(): void {
    cancelAnimationFrame(this.frame);
    this.last = 0;
  }

  private draw(seconds: number): void {
    for (const meter of this.meters.values()) {
      const peaks = meter.read();
      meter.sides = [stepMeter(meter.sides[0], peaks[0], seconds), stepMeter(meter.sides[1], peaks[1], seconds)];
      const { canvas } = meter;
      const context = canvas.getContext('2d');
      if (!context) continue;
      const { width, height } = canvas;
      context.fillStyle = '#1e222a';
      context.fillRect(0, 0, width, height);
      const barWidth = Math.floor((width - 1) / 2);
      drawSide(context, meter.sides[0], 0, barWidth, height);
      drawSide(context, meter.sides[1], barWidth + 1, barWidth, height);
      canvas.dataset.level = meter.sides.map((side) => side.barDb.toFixed(1)).join(' ');
    }
  }
}
