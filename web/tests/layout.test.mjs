// The page at the sizes people open it at: the screen takes the page, keeps one size through every
// set-up of a session, and on touch screens has the key strip beside or under it, never over it.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { pageFixture, useControl } from "./fixture.mjs";
import { START_UP, canvasMatches, headlessScreen, makeDrive, openPage, typeAtWaits, untilKeyWait } from "./session.mjs";

const fixture = pageFixture();

const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SIZES = [
  { what: "a 1366x768 laptop's page", viewport: { width: 1366, height: 657 }, height: 0.85 },
  { what: "a 1920x1080 screen's page", viewport: { width: 1920, height: 969 }, height: 0.85 },
  { what: "a phone held upright", viewport: { width: 390, height: 844, ...phone }, width: 0.95 },
  { what: "a small phone held upright", viewport: { width: 320, height: 640, ...phone }, width: 0.95 },
  { what: "a phone held sideways", viewport: { width: 844, height: 390, ...phone }, height: 0.75 },
];

// The screen as shown (whichever canvas shows it), the strip, and every control on view, in CSS pixels.
function shownParts(page) {
  return page.evaluate(() => {
    // To a hundredth of a pixel: a transform's arithmetic is in floats.
    const rect = (element) => {
      const r = element.getBoundingClientRect();
      const near = (value) => Math.round(value * 100) / 100;
      return { x: near(r.x), y: near(r.y), width: near(r.width), height: near(r.height) };
    };
    // Whichever of the canvases shows it: the 1x one, the pre-scaled view, or its still picture.
    const shown = ["screen", "view", "still"].map((id) => document.getElementById(id)).find((c) => c.getClientRects().length);
    const strip = document.getElementById("strip");
    const controls = [...document.querySelectorAll("#app button, #app a")]
      .filter((element) => element.getClientRects().length)
      .map((element) => ({
        name: element.textContent.trim(),
        ...rect(element),
        clipped: element.scrollWidth > element.clientWidth + 0.5,
      }));
    return {
      screen: rect(shown),
      canvas: { width: shown.width, height: shown.height },
      strip: strip.hidden ? null : rect(strip),
      controls,
      coarse: matchMedia("(pointer: coarse)").matches,
    };
  });
}

const overlaps = (a, b) =>
  a.x < b.x + b.width - 0.5 && b.x < a.x + a.width - 0.5 && a.y < b.y + b.height - 0.5 && b.y < a.y + a.height - 0.5;

describe("the screen's size", () => {
  for (const size of SIZES) {
    test(`${size.what} (${size.viewport.width}x${size.viewport.height}): the main screen's share, one size from the title screen on, the controls for the pointer`, () =>
      fixture.inFreshProfile(async (context) => {
        const { width, height, hasTouch } = size.viewport;
        const page = await openPage(context, fixture.site.url, { viewport: size.viewport });
        await untilKeyWait(page);
        const title = await shownParts(page);
        await typeAtWaits(page, START_UP);
        const main = await shownParts(page);

        assert.deepEqual(main.screen, title.screen, "the 80x25 title screen and the 640x480 main screen take the same box");
        if (size.height) assert.ok(main.screen.height >= size.height * height, `${main.screen.height} of ${height} high`);
        if (size.width) assert.ok(main.screen.width >= size.width * width, `${main.screen.width} of ${width} wide`);
        assert.ok(Math.abs(main.screen.width * 3 - main.screen.height * 4) < 4, "4:3");
        assert.ok(main.screen.x >= 0 && main.screen.y >= 0 && main.screen.x + main.screen.width <= width + 0.5);

        assert.equal(main.coarse, Boolean(hasTouch));
        if (hasTouch) {
          assert.ok(main.strip, "the key strip shows on a touch screen");
          assert.ok(!overlaps(main.strip, main.screen), "the strip never covers the screen");
          for (const control of main.controls) {
            assert.ok(control.width >= 44 && control.height >= 44, `${control.name}: ${control.width}x${control.height}`);
            assert.ok(control.x >= 0 && control.x + control.width <= width + 0.5, `${control.name} within the page's width`);
            assert.ok(!control.clipped, `${control.name}: its label fits`);
          }
        } else {
          assert.equal(main.strip, null);
        }
        // Whatever the page's size, the canvas holds the program's own pixels at 1x.
        assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), START_UP)), "");
      }));
  }

  test("a 4K page at twice the pixels fills without a canvas beyond 4096 a side; whole pixels, once chosen, stay chosen", () =>
    fixture.inFreshProfile(async (context) => {
      const viewport = { width: 3840, height: 2160, deviceScaleFactor: 2 };
      let page = await openPage(context, fixture.site.url, { viewport });
      await typeAtWaits(page, START_UP);
      const filled = await shownParts(page);
      assert.ok(filled.canvas.width <= 4096 && filled.canvas.height <= 4096, `${filled.canvas.width}x${filled.canvas.height}`);
      // The bar beside the screen, which takes the whole height.
      assert.equal(filled.screen.height, await page.$eval("#stage", (stage) => stage.clientHeight));
      assert.equal(filled.screen.height, 2160);

      await useControl(page, "#whole-pixels");
      const whole = await shownParts(page);
      // 7680 x 4320 device pixels, the bar beside, hold 640x480 nine times: 5760 x 4320, half that in CSS pixels.
      assert.deepEqual([whole.canvas.width, whole.canvas.height], [640, 480], "the 1x canvas itself, scaled sharp");
      assert.deepEqual([whole.screen.width, whole.screen.height], [2880, 2160]);

      await page.close();
      page = await openPage(context, fixture.site.url, { viewport });
      await untilKeyWait(page);
      assert.equal(await page.$eval("#whole-pixels", (button) => button.getAttribute("aria-pressed")), "true");
      const again = await shownParts(page);
      assert.equal(again.screen.width, 2880, "the 80x25 title screen at 9 across, in the same box");
    }));
  test("the page's zoom at 2x doubles a cell's device pixels and scrolls to the cursor; browser zoom at 200 % and 400 % never shrinks it, nothing overlapping", () =>
    fixture.inFreshProfile(async (context) => {
      // A cell of the main screen in device pixels, the bar's box and the screen's, and whether the
      // page is wider than its window.
      const measure = (page) =>
        page.evaluate(() => {
          const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          return {
            cell: (tesorivo.box.height / 60) * devicePixelRatio,
            bar: rect("bar"),
            stage: rect("stage"),
            wide: document.documentElement.scrollWidth > innerWidth,
          };
        });
      // Browser zoom is the same window's device pixels as fewer CSS pixels, more device pixels each.
      const base = { width: 1368, height: 656 };
      const cells = [];
      for (const zoom of [1, 2, 4]) {
        const zoomed = await openPage(context, fixture.site.url, {
          viewport: { width: base.width / zoom, height: base.height / zoom, deviceScaleFactor: zoom },
        });
        await typeAtWaits(zoomed, START_UP);
        const at = await measure(zoomed);
        cells.push(at.cell);
        assert.ok(at.cell >= cells[0], `${zoom * 100} %: a cell of ${at.cell} device pixels, ${cells[0]} at 100 %`);
        assert.ok(!overlaps(at.bar, at.stage) && !at.wide, `${zoom * 100} %: nothing overlaps, nothing wider than the page`);
        await zoomed.close();
      }
      let page = await openPage(context, fixture.site.url, { viewport: base });
      await typeAtWaits(page, START_UP);
      const atHundred = await measure(page);

      // The bar's zoom at 2x: twice the cell, the stage scrolling, the cursor kept in view; remembered.
      await page.select("#zoom", "2");
      const doubled = await measure(page);
      assert.ok(Math.abs(doubled.cell / atHundred.cell - 2) < 0.01, `${doubled.cell} against ${atHundred.cell}`);
      await page.focus("#keyboard");
      await typeAtWaits(page, ["01M{ENTER}"]);
      const inView = await page.evaluate(() => {
        const field = document.getElementById("keyboard").getBoundingClientRect();
        const scroller = document.getElementById("scroller");
        const shown = scroller.getBoundingClientRect();
        return {
          scrolls: scroller.scrollHeight > scroller.clientHeight,
          inside: field.top >= shown.top && field.bottom <= shown.bottom && field.left >= shown.left && field.right <= shown.right,
        };
      });
      assert.deepEqual(inView, { scrolls: true, inside: true }, "the modify dialogue's prompt in view");
      await page.close();
      page = await openPage(context, fixture.site.url, { viewport: base });
      await untilKeyWait(page);
      assert.equal(await page.$eval("#zoom", (select) => select.value), "2");
    }));

  test("high contrast, off by default and remembered, shows every colour of the screen at 4.5:1 or more against black, the 1x canvas unchanged", () =>
    fixture.inFreshProfile(async (context) => {
      const viewport = { width: 1366, height: 657 };
      let page = await openPage(context, fixture.site.url, { viewport });
      await typeAtWaits(page, START_UP);
      // The colours the shown view holds, as 0xRRGGBB, and each one's contrast against black.
      const shownColours = () =>
        page.evaluate(() => {
          const view = document.getElementById("view");
          const data = view.getContext("2d").getImageData(0, 0, view.width, view.height).data;
          const colours = new Set();
          for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
          const channel = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
          const luminance = (rgb) => 0.2126 * channel(rgb >> 16) + 0.7152 * channel((rgb >> 8) & 255) + 0.0722 * channel(rgb & 255);
          return [...colours].map((rgb) => ({ rgb, contrast: (luminance(rgb) + 0.05) / 0.05 }));
        });
      assert.equal(await page.$eval("#high-contrast", (b) => b.getAttribute("aria-pressed")), "false");
      const own = (await shownColours()).filter(({ rgb }) => rgb !== 0);
      assert.ok(own.some(({ contrast }) => contrast < 4.5), "the program's own red and dark grey read poorly on black");

      await useControl(page, "#high-contrast");
      const lifted = (await shownColours()).filter(({ rgb }) => rgb !== 0);
      for (const { rgb, contrast } of lifted) assert.ok(contrast >= 4.5, `#${rgb.toString(16)}: ${contrast.toFixed(2)}:1`);
      assert.equal(lifted.length, own.length, "as many colours, still told apart");
      assert.equal(await canvasMatches(page, headlessScreen(makeDrive(), START_UP)), "", "the 1x canvas keeps the program's colours");

      await page.close();
      page = await openPage(context, fixture.site.url, { viewport });
      await typeAtWaits(page, START_UP);
      assert.equal(await page.$eval("#high-contrast", (b) => b.getAttribute("aria-pressed")), "true");
      assert.ok((await shownColours()).every(({ rgb, contrast }) => rgb === 0 || contrast >= 4.5));
    }));

  test("a blink shows the same picture every time it comes back, to the last pixel", () =>
    fixture.inFreshProfile(async (context) => {
      const page = await openPage(context, fixture.site.url, { viewport: { width: 1366, height: 657 } });
      // "Premi un tasto." lit, on the 1x canvas: row 23, columns 32 to 46 of the 80x25 title screen.
      const lit = () => {
        const cells = document.getElementById("screen").getContext("2d").getImageData(31 * 8, 22 * 16, 15 * 8, 16).data;
        return cells.some((value, i) => i % 4 !== 3 && value !== 0);
      };
      const dark = `() => !(${lit})()`;
      const litAgain = `(${lit})`;
      const clip = await page.evaluate(() => {
        const box = tesorivo.box;
        const across = box.width / 640;
        const down = box.height / 400;
        return { x: box.x + 30 * 8 * across, y: box.y + 21 * 16 * down, width: 17 * 8 * across, height: 3 * 16 * down };
      });
      const shots = [];
      for (let blink = 0; blink < 3; blink++) {
        await page.waitForFunction(litAgain, { polling: 5 });
        shots.push(await page.screenshot({ clip }));
        await page.waitForFunction(dark, { polling: 5 });
      }
      assert.ok(shots[0].equals(shots[1]) && shots[1].equals(shots[2]), "the first, second and third showing differ");
    }));
});
