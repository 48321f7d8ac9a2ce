// The screen: the frame at 1x in a canvas (which the tests compare with the headless PNG), placed in
// the stage by the page's rule, every set-up in the same 4:3 box: filled (a sharp whole pre-scale,
// then one smooth step, by the scaled view) or at whole pixels.
import { ScaledView } from "./scaled_view.js";
import { keepSettings, noteTime } from "./state.js";

export class Screen {
  constructor(state, settings) {
    this.state = state;
    this.settings = settings;
    this.stage = document.getElementById("stage");
    this.canvas = document.getElementById("screen");
    this.context = this.canvas.getContext("2d", { alpha: false });
    this.sized = false; // the canvas has the size of the frames
    this.pixels = null; // the frame's pixels while it is presented
    this.stageSize = null; // the stage in device pixels
    this.wasm = null;
    this.scaled = new ScaledView(this.canvas, () => this.pixels);
    this.observeStage();
  }

  // The program's module, which places the frame.
  attach(wasm) {
    this.wasm = wasm;
    this.layout();
  }

  // A frame at 1x, of which only the part given differs from the last one (the program finds it; an
  // empty part when nothing changed, all of it for a frame of another size).
  present(bytes, width, height, x, y, partWidth, partHeight) {
    const canvas = this.canvas;
    const resized = !this.sized || canvas.width !== width || canvas.height !== height;
    if (resized) {
      canvas.width = width;
      canvas.height = height;
      this.sized = true;
    }
    if (partWidth > 0 && partHeight > 0) {
      this.context.putImageData(new ImageData(bytes, width, height), 0, 0, x, y, partWidth, partHeight);
      // The frame's pixels are the module's memory, there only during the call.
      this.pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
      if (resized) this.layout();
      else this.scaled.changed({ x, y, width: partWidth, height: partHeight });
      this.pixels = null;
    }
    noteTime(this.state.presentTimes, performance.now());
  }

  // The menu's «Pixel interi»: whole-pixel scales instead of the smooth fill, remembered.
  offerWholePixels(menu) {
    const button = document.getElementById("whole-pixels");
    button.setAttribute("aria-pressed", String(this.settings.wholePixels));
    menu.control("whole-pixels", () => {
      this.settings.wholePixels = !this.settings.wholePixels;
      keepSettings();
      button.setAttribute("aria-pressed", String(this.settings.wholePixels));
      this.layout();
    });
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
