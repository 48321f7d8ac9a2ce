// The page's own zoom: the program's screen at 1.5, 2 or 3 times its fitted size, chosen in the bar
// or by pinching the screen on a touch screen, and remembered. Browser zoom enlarges the page's
// controls as well; this enlarges the program's text alone, the stage scrolling around it.
import { keepSettings } from "./state.js";

// The steps, as the bar's control offers them.
export const ZOOMS = Object.freeze([...document.querySelectorAll("#zoom option")].map((option) => Number(option.value)));

const nearest = (wanted) =>
  ZOOMS.reduce((best, zoom) => (Math.abs(Math.log(zoom / wanted)) < Math.abs(Math.log(best / wanted)) ? zoom : best));
const distance = (touches) => Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);

export class PageZoom {
  // screen: what the zoom enlarges; settings: where it is kept.
  constructor(screen, settings) {
    this.screen = screen;
    this.settings = settings;
    this.control = document.getElementById("zoom");
    this.control.addEventListener("change", () => this.set(Number(this.control.value)));
    this.followPinches(document.getElementById("stage"));
    this.set(nearest(Number(settings.zoom) || 1), false);
  }

  set(zoom, keep = true) {
    this.control.value = String(zoom);
    this.screen.setZoom(zoom);
    if (keep && this.settings.zoom !== zoom) {
      this.settings.zoom = zoom;
      keepSettings();
    }
  }

  // Two fingers apart or together take the zoom from step to step as they go.
  followPinches(stage) {
    let pinch = null;
    stage.addEventListener("touchstart", (event) => {
      if (event.touches.length === 2) pinch = { distance: distance(event.touches), zoom: this.screen.zoom };
    }, { passive: true });
    stage.addEventListener("touchmove", (event) => {
      if (!pinch || event.touches.length !== 2) return;
      event.preventDefault();
      const zoom = nearest(pinch.zoom * (distance(event.touches) / pinch.distance));
      if (zoom !== this.screen.zoom) this.set(zoom);
    }, { passive: false });
    const end = (event) => {
      if (event.touches.length < 2) pinch = null;
    };
    stage.addEventListener("touchend", end);
    stage.addEventListener("touchcancel", end);
  }
}
