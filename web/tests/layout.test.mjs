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
      .map((element) => ({ name: element.textContent.trim(), ...rect(element) }));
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
      assert.equal(filled.screen.height, 2160 - (await page.$eval("#bar", (bar) => bar.offsetHeight)));

      await useControl(page, "#whole-pixels");
      const whole = await shownParts(page);
      // 7680 x 4320 device pixels less the bar hold 640x480 eight times: 5120 x 3840, half that in CSS pixels.
      assert.deepEqual([whole.canvas.width, whole.canvas.height], [640, 480], "the 1x canvas itself, scaled sharp");
      assert.deepEqual([whole.screen.width, whole.screen.height], [2560, 1920]);

      await page.close();
      page = await openPage(context, fixture.site.url, { viewport });
      await untilKeyWait(page);
      assert.equal(await page.$eval("#whole-pixels", (button) => button.getAttribute("aria-pressed")), "true");
      const again = await shownParts(page);
      assert.equal(again.screen.width, 2560, "the 80x25 title screen at 8 across, in the same box");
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
