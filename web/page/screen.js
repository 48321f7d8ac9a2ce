// The screen: the frame at 1x in a canvas (which the tests compare with the headless PNG), placed in
// the stage by the page's rule, every set-up in the same 4:3 box: filled (a sharp whole pre-scale,
// then one smooth step, by the scaled view) or at whole pixels.
import { ScaledView } from "./scaled_view.js";
import { noteTime } from "./state.js";

// The smallest rectangle holding every pixel of rows from to to (exclusive) that differs, or null.
function changedRect(old, now, width, from, to) {
  let top = -1;
  let bottom = -1;
  let left = width;
  let right = -1;
  for (let y = from; y < to; y++) {
    const base = y * width;
    let x = 0;
    while (x < width && old[base + x] === now[base + x]) x++;
    if (x === width) continue;
    if (top < 0) top = y;
    bottom = y;
    if (x < left) left = x;
    let last = width - 1;
    while (last > right && old[base + last] === now[base + last]) last--;
    if (last > right) right = last;
  }
  return top < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}

export class Screen {
  constructor(state, settings) {
    this.state = state;
    this.settings = settings;
    this.stage = document.getElementById("stage");
    this.canvas = document.getElementById("screen");
    this.context = this.canvas.getContext("2d", { alpha: false });
    this.shownPixels = null; // the frame last drawn, to find what changed
    this.stageSize = null; // the stage in device pixels
    this.wasm = null;
    this.scaled = new ScaledView(this.canvas, () => this.shownPixels);
    this.observeStage();
  }

  // The program's module, which places the frame.
  attach(wasm) {
    this.wasm = wasm;
    this.layout();
  }

  // A frame at 1x; only rows top to bottom (exclusive) can differ from the last one.
  present(bytes, width, height, top, bottom) {
    const canvas = this.canvas;
    const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
    let changed;
    let resized = false;
    if (!this.shownPixels || canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      this.shownPixels = new Uint32Array(width * height);
      changed = { x: 0, y: 0, width, height };
      resized = true;
    } else {
      changed = changedRect(this.shownPixels, pixels, width, top, bottom);
    }
    if (changed) {
      this.shownPixels.set(pixels.subarray(changed.y * width, (changed.y + changed.height) * width), changed.y * width);
      this.context.putImageData(new ImageData(bytes, width, height), 0, 0, changed.x, changed.y, changed.width,
        changed.height);
      if (resized) this.layout();
      else this.scaled.changed(changed);
    }
    noteTime(this.state.presentTimes, performance.now());
  }

  layout() {
    if (!this.wasm || !this.stageSize) return;
    const canvas = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const fit = this.wasm.fit(canvas.width, canvas.height, this.settings.wholePixels, this.stageSize.width,
      this.stageSize.height);
    const box = { x: fit.x / ratio, y: fit.y / ratio, width: fit.width / ratio, height: fit.height / ratio };
    if (!fit.smooth) {
      canvas.style.transform = "";
      canvas.style.left = `${box.x}px`;
      canvas.style.top = `${box.y}px`;
      canvas.style.width = `${box.width}px`;
      canvas.style.height = `${box.height}px`;
    }
    this.state.box = box;
    canvas.classList.toggle("behind", fit.smooth);
    this.scaled.layout(fit.smooth ? fit : null, box, { ...fit, ratio });
  }

  observeStage() {
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const ratio = window.devicePixelRatio || 1;
      const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      const width = Math.round(entry.contentRect.width * ratio);
      const height = Math.round(entry.contentRect.height * ratio);
      // The device-pixel box is exact where the browser gives it at the page's own ratio (an
      // emulated screen may report it at the real one's).
      const exact =
        box && Math.abs(box.inlineSize - width) <= Math.ceil(ratio) && Math.abs(box.blockSize - height) <= Math.ceil(ratio);
      this.stageSize = exact ? { width: box.inlineSize, height: box.blockSize } : { width, height };
      this.layout();
    });
    try {
      observer.observe(this.stage, { box: "device-pixel-content-box" });
    } catch {
      observer.observe(this.stage);
    }
  }
}

export function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}
