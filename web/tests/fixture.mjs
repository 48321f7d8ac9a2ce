// What every file of the page's tests shares: the site served on the loopback address and one
// browser, started before the file's tests and ended after them, and fresh profiles in it.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";

import { launchBrowser, servePage } from "./browser.mjs";
import { WEB_DIR, workFolder } from "./session.mjs";

export function pageFixture(folder = WEB_DIR) {
  const fixture = {};
  before(async () => {
    fixture.site = await servePage(folder);
    fixture.chromium = await launchBrowser();
  });
  after(async () => {
    await fixture.chromium?.close();
    fixture.site?.close();
  });
  // Runs `use` in a fresh profile (a browser context: storage, locks and downloads of its own).
  fixture.inFreshProfile = async (use) => {
    const downloads = workFolder("downloads");
    const context = await fixture.chromium.browser.createBrowserContext({
      downloadBehavior: { policy: "allow", downloadPath: downloads },
    });
    context.downloads = downloads;
    try {
      await use(context);
    } finally {
      await context.close();
    }
  };
  return fixture;
}

// The bytes of the first download whose name matches.
export async function untilDownloaded(folder, pattern) {
  for (let i = 0; i < 200; i++) {
    const name = readdirSync(folder).find((file) => pattern.test(file));
    if (name) return readFileSync(join(folder, name));
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error(`nothing like ${pattern} was downloaded`);
}

export async function messageText(page) {
  return page.$eval("#message", (element) => element.textContent);
}

// Uses one of the page's controls, opening the menu first when the control is in it.
export async function useControl(page, selector) {
  if (await page.$eval(selector, (element) => Boolean(element.closest("#menu")))) {
    if (await page.$eval("#menu", (menu) => menu.hidden)) await page.click("#menu-button");
  }
  await page.click(selector);
}
