// The screen: the frame at 1x in a canvas (which the tests compare with the headless PNG), placed in
// the stage by the page's rule, every set-up in the same 4:3 box: filled (a sharp whole pre-scale,
// then one smooth step, by the scaled view) or at whole pixels; enlarged by the page's own zoom, the
// stage then scrolling; and shown, when the person asks for contrast, in colours that read on black,
// drawn from a second canvas of the same frame, so that the 1x canvas keeps the program's own.
import { ScaledView } from "./scaled_view.js";
import { keepSettings, noteTime } from "./state.js";

// ImageData's bytes are red, green, blue, alpha: on a little-endian machine, 0xAABBGGRR.
const rgba = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0;

export class Screen {
  constructor(state, settings) {
    this.state = state;
    this.settings = settings;
    this.stage = document.getElementById("stage");
    this.scroller = document.getElementById("scroller");
    this.sizer = document.getElementById("sizer");
    this.canvas = document.getElementById("screen");
    this.context = this.canvas.getContext("2d", { alpha: false });
    this.contrastCanvas = document.getElementById("contrast");
    this.contrastContext = this.contrastCanvas.getContext("2d", { alpha: false });
    this.sized = false; // the canvas has the size of the frames
    this.pixels = null; // the shown frame's pixels while it is presented
    this.stageSize = null; // the stage in device pixels
    this.wasm = null;
    this.zoom = 1; // of the fitted size
    this.toContrast = null; // the program's colours to the contrast ones, by RGBA value
    this.contrastPixels = null; // the frame in the contrast colours
    this.palettes = null; // the program's colours and the contrast ones, 0xRRGGBB
    this.scaled = new ScaledView(this.canvas, () => this.pixels);
    this.observeStage();
  }

  get contrast() {
    return Boolean(this.settings.highContrast && this.toContrast);
  }

  // The program's module, which places the frame and gives the colours.
  attach(wasm) {
    this.wasm = wasm;
    const facts = wasm.screenFacts();
    this.toContrast = new Map(facts.colours.map((rgb, i) => [rgba(rgb), rgba(facts.highContrast[i])]));
    this.palettes = { own: facts.colours, contrast: facts.highContrast };
    if (this.settings.highContrast) this.useContrast(true);
    else this.nameColours();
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
      const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset, width * height);
      this.pixels = this.contrast ? this.paintContrast(pixels, resized, { x, y, width: partWidth, height: partHeight }) : pixels;
      if (resized) this.layout();
      else this.scaled.changed({ x, y, width: partWidth, height: partHeight });
      this.pixels = null;
    }
    noteTime(this.state.presentTimes, performance.now());
  }

  // The part of the frame in the contrast colours, into their canvas: their pixels, whole.
  paintContrast(pixels, resized, part) {
    const { width, height } = this.canvas;
    const contrastCanvas = this.contrastCanvas;
    if (resized || !this.contrastPixels || this.contrastPixels.length !== width * height) {
      contrastCanvas.width = width;
      contrastCanvas.height = height;
      this.contrastPixels = new Uint32Array(width * height);
      part = { x: 0, y: 0, width, height };
    }
    const mapped = this.contrastPixels;
    const lookup = this.toContrast;
    for (let y = part.y; y < part.y + part.height; y++) {
      for (let i = y * width + part.x, end = i + part.width; i < end; i++) {
        const value = pixels[i];
        mapped[i] = lookup.get(value) ?? value;
      }
    }
    const image = new ImageData(new Uint8ClampedArray(mapped.buffer), width, height);
    this.contrastContext.putImageData(image, 0, 0, part.x, part.y, part.width, part.height);
    return mapped;
  }

  // The menu's «Contrasto elevato»: the screen shown in colours that read on black, or in the
  // program's own again.
  useContrast(on) {
    this.settings.highContrast = on;
    if (on && this.toContrast && this.sized) {
      const { width, height } = this.canvas;
      const frame = this.context.getImageData(0, 0, width, height);
      this.paintContrast(new Uint32Array(frame.data.buffer), true, null);
    }
    this.scaled.useFrame(this.contrast ? this.contrastCanvas : this.canvas);
    this.nameColours();
    this.layout();
  }

  // The colours as shown, for the page's own swatches of them (--colour-0 to --colour-15).
  nameColours() {
    if (!this.palettes) return;
    const shown = this.contrast ? this.palettes.contrast : this.palettes.own;
    shown.forEach((rgb, i) =>
      document.documentElement.style.setProperty(`--colour-${i}`, `#${rgb.toString(16).padStart(6, "0")}`));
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

  // The page's own zoom, of the fitted size: the stage scrolls where the screen no longer fits,
  // around the same middle.
  setZoom(zoom) {
    if (zoom === this.zoom) return;
    const scroller = this.scroller;
    const middle = {
      x: (scroller.scrollLeft + scroller.clientWidth / 2) / Math.max(1, scroller.scrollWidth),
      y: (scroller.scrollTop + scroller.clientHeight / 2) / Math.max(1, scroller.scrollHeight),
    };
    this.zoom = zoom;
    scroller.classList.toggle("zoomed", zoom > 1);
    this.layout();
    scroller.scrollLeft = middle.x * scroller.scrollWidth - scroller.clientWidth / 2;
    scroller.scrollTop = middle.y * scroller.scrollHeight - scroller.clientHeight / 2;
  }

  // Where a cell of the screen stands (row and column from 1, of rows in all), in CSS pixels of the
  // stage's scrolled content.
  cellRect(row, column, rows) {
    const box = this.state.box;
    if (!box || !rows) return { x: 0, y: 0, width: 1, height: 1 };
    const width = box.width / 80;
    const height = box.height / rows;
    return { x: box.x + (column - 1) * width, y: box.y + (row - 1) * height, width, height };
  }

  // Scrolls the zoomed stage so that the cursor's cell is on view with what stands before it on its
  // row (the prompt) where the two fit, else with a quarter of the view ahead of it.
  keepInView(rect) {
    if (this.zoom <= 1) return;
    const scroller = this.scroller;
    const box = this.state.box;
    const width = scroller.clientWidth;
    const height = scroller.clientHeight;
    const right = rect.x + rect.width;
    if (right - box.x <= width) {
      if (box.x < scroller.scrollLeft || right > scroller.scrollLeft + width) scroller.scrollLeft = box.x;
    } else if (rect.x < scroller.scrollLeft || right > scroller.scrollLeft + width) {
      scroller.scrollLeft = Math.min(rect.x - width / 4, right + width / 4 - width);
    }
    const margin = 3 * rect.height;
    if (rect.y - margin < scroller.scrollTop) scroller.scrollTop = rect.y - margin;
    else if (rect.y + rect.height + margin > scroller.scrollTop + height) {
      scroller.scrollTop = rect.y + rect.height + margin - height;
    }
  }

  layout() {
    if (!this.wasm || !this.stageSize) return;
    const canvas = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const area = { width: Math.round(this.stageSize.width * this.zoom), height: Math.round(this.stageSize.height * this.zoom) };
    const fit = this.wasm.fit(canvas.width, canvas.height, this.settings.wholePixels, area.width, area.height);
    const box = { x: fit.x / ratio, y: fit.y / ratio, width: fit.width / ratio, height: fit.height / ratio };
    const contrast = this.contrast;
    const shown = contrast ? this.contrastCanvas : canvas;
    if (!fit.smooth) {
      shown.style.transform = "";
      shown.style.left = `${box.x}px`;
      shown.style.top = `${box.y}px`;
      shown.style.width = `${box.width}px`;
      shown.style.height = `${box.height}px`;
    }
    this.sizer.style.width = `${area.width / ratio}px`;
    this.sizer.style.height = `${area.height / ratio}px`;
    this.state.box = box;
    canvas.hidden = fit.smooth || contrast;
    this.contrastCanvas.hidden = fit.smooth || !contrast;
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
