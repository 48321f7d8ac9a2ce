// The screen scaled smoothly to its box: the 1x frame pre-scaled sharply into the view, which the
// browser scales the last step. Only the part that changed is drawn again, so that a blink costs a
// few cells, not the whole picture.

// The browser hands every canvas on view to its compositor anew for each frame it makes, and copies
// it on the way where it draws without a GPU, changed or not. Once the view has stopped changing
// (the blinks go to the patch), a still picture of it takes its place, which the browser keeps as it
// is; the view comes back at its next change. A picture takes a while to make (tens of milliseconds
// for a 4K one), too long for every change.
const SETTLED_MILLIS = 500;
// Small changes (a blink, the cursor) go to a small canvas over that part of the view, so that the
// view itself stays still: placed by the same transform, its pixels come out as the view's would,
// and a margin of unchanged pixels around the change blends its edges into the view's identical
// pixels. The view catches up when the changes move elsewhere.
const PATCH_MARGIN = 2;

const inside = (part, rect) =>
  rect &&
  part.x >= rect.x &&
  part.y >= rect.y &&
  part.x + part.width <= rect.x + rect.width &&
  part.y + part.height <= rect.y + rect.height;

// An element of width x height pixels shown at (x, y), cssWidth x cssHeight: by a transform, as the
// view and the patch both are, so that the browser maps their pixels alike.
function place(element, x, y, width, height, cssWidth, cssHeight) {
  element.style.left = "0";
  element.style.top = "0";
  element.style.width = `${width}px`;
  element.style.height = `${height}px`;
  element.style.transformOrigin = "0 0";
  element.style.transform = `translate(${x}px, ${y}px) scale(${cssWidth / width}, ${cssHeight / height})`;
}

export class ScaledView {
  // frame: the 1x canvas drawn from; pixels(): the pixels of the frame being presented, as that
  // canvas holds them, 0xAABBGGRR.
  constructor(frame, pixels) {
    this.frame = frame;
    this.pixels = pixels;
    this.view = document.getElementById("view");
    this.viewContext = this.view.getContext("2d", { alpha: false });
    this.still = document.getElementById("still");
    this.stillPictures = typeof createImageBitmap === "function" ? this.still.getContext("bitmaprenderer") : null;
    this.patch = document.getElementById("patch");
    this.patchContext = this.patch.getContext("2d", { alpha: false });
    this.fit = null; // the smooth placement, while there is one
    this.box = null; // where the screen is shown, in CSS pixels
    this.stale = true; // the view lags behind the frame
    this.settling = 0;
    this.changes = 0;
    this.patchRect = null; // the part of the frame the patch shows, at 1x
  }

  // The frame's canvas the view is drawn from (the program's colours, or those for contrast).
  useFrame(frame) {
    if (frame === this.frame) return;
    this.frame = frame;
    this.stale = true;
  }

  // Placed anew: fit the placement's scales (null: the frame is shown at whole pixels, without the
  // view), box where the screen goes in CSS pixels, target in device pixels.
  layout(fit, box, target) {
    this.fit = fit;
    this.box = box;
    const frame = this.frame;
    if (fit) {
      const ratio = target.ratio;
      for (const shown of [this.view, this.still]) {
        place(shown, target.x / ratio, target.y / ratio, frame.width * fit.scaleX, frame.height * fit.scaleY,
          target.width / ratio, target.height / ratio);
      }
    }
    this.view.hidden = !fit;
    this.still.hidden = true;
    this.dropPatch();
    if (!fit) return;
    const viewWidth = frame.width * fit.scaleX;
    const viewHeight = frame.height * fit.scaleY;
    if (this.view.width !== viewWidth || this.view.height !== viewHeight) {
      this.view.width = viewWidth;
      this.view.height = viewHeight;
      this.stale = true;
    }
    if (this.stale) this.drawView({ x: 0, y: 0, width: frame.width, height: frame.height });
  }

  // A part of the frame changed.
  changed(part) {
    if (!this.fit) {
      this.stale = true;
      return;
    }
    const small = part.width * part.height * 16 <= this.frame.width * this.frame.height;
    if (small && inside(part, this.patchRect)) {
      this.paintPatch(part);
      return;
    }
    if (this.patchRect) this.drawView(this.patchRect);
    this.drawView(part);
    if (small) this.placePatch(part);
    else this.dropPatch();
  }

  // A part of the frame at 1x, pre-scaled into the view.
  drawView(part) {
    const fit = this.fit;
    this.viewContext.imageSmoothingEnabled = false;
    this.viewContext.drawImage(this.frame, part.x, part.y, part.width, part.height, part.x * fit.scaleX,
      part.y * fit.scaleY, part.width * fit.scaleX, part.height * fit.scaleY);
    this.stale = false;
    this.showView();
  }

  showView() {
    this.changes++;
    if (this.view.hidden && this.fit) {
      this.view.hidden = false;
      this.still.hidden = true;
    }
    clearTimeout(this.settling);
    if (this.stillPictures) this.settling = setTimeout(() => this.settle(), SETTLED_MILLIS);
  }

  settle() {
    const change = this.changes;
    createImageBitmap(this.view).then(
      (picture) => {
        if (change !== this.changes || !this.fit) {
          picture.close();
          return;
        }
        this.still.width = picture.width;
        this.still.height = picture.height;
        this.stillPictures.transferFromImageBitmap(picture);
        this.still.hidden = false;
        this.view.hidden = true;
      },
      () => {}
    );
  }

  placePatch(part) {
    const frame = this.frame;
    const fit = this.fit;
    const x = Math.max(0, part.x - PATCH_MARGIN);
    const y = Math.max(0, part.y - PATCH_MARGIN);
    const rect = {
      x,
      y,
      width: Math.min(frame.width, part.x + part.width + PATCH_MARGIN) - x,
      height: Math.min(frame.height, part.y + part.height + PATCH_MARGIN) - y,
    };
    this.patchRect = rect;
    const patch = this.patch;
    patch.width = rect.width * fit.scaleX;
    patch.height = rect.height * fit.scaleY;
    const across = this.box.width / frame.width;
    const down = this.box.height / frame.height;
    place(patch, this.box.x + rect.x * across, this.box.y + rect.y * down, patch.width, patch.height,
      rect.width * across, rect.height * down);
    this.paintPatch(rect);
    patch.hidden = false;
  }

  // Pre-scaled from the frame's own pixels: drawing from the 1x canvas would have the browser take a
  // copy of all of it.
  paintPatch(part) {
    const { scaleX, scaleY } = this.fit;
    const width = part.width * scaleX;
    const height = part.height * scaleY;
    const image = new ImageData(width, height);
    const out = new Uint32Array(image.data.buffer);
    const pixels = this.pixels();
    const frameWidth = this.frame.width;
    for (let y = 0; y < height; y++) {
      const from = (part.y + Math.floor(y / scaleY)) * frameWidth + part.x;
      const row = y * width;
      for (let x = 0; x < width; x++) out[row + x] = pixels[from + Math.floor(x / scaleX)];
    }
    this.patchContext.putImageData(image, (part.x - this.patchRect.x) * scaleX, (part.y - this.patchRect.y) * scaleY);
  }

  dropPatch() {
    this.patchRect = null;
    this.patch.hidden = true;
  }
}
