// The page as an app: its manifest and icons, installable as Chromium judges it, started with the
// server gone once it has been visited, and a new version taken at the start after it is fetched.
import assert from "node:assert/strict";
import { cpSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import { servePage } from "./browser.mjs";
import { pageFixture } from "./fixture.mjs";
import { WEB_DIR, openPage, untilKeyWait, workFolder } from "./session.mjs";

const fixture = pageFixture();

// The size a PNG says it is, from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), "PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Until the page's service worker is active with the page's files kept.
async function untilOfflineReady(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.state;
  });
  await page.waitForFunction(async () => (await caches.keys()).some((name) => name.startsWith("tesorivo-")));
}

describe("the app", () => {
  test("the manifest names the Italian app, standalone, with PNG icons of 192 and 512 pixels and a maskable one; Chromium finds nothing against installing it", async () => {
      // Not in a fresh profile: those are incognito, where nothing installs.
      const page = await openPage(fixture.chromium.browser.defaultBrowserContext(), fixture.site.url);
      await untilOfflineReady(page);
      const cdp = await page.createCDPSession();
      const { url, data, errors } = await cdp.send("Page.getAppManifest");
      assert.deepEqual(errors, []);
      assert.equal(url, `${fixture.site.url}manifest.webmanifest`);
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, "Tesorivo");
      assert.equal(manifest.lang, "it");
      assert.equal(manifest.display, "standalone");
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
      const icons = manifest.icons.map((icon) => ({
        ...icon,
        size: pngSize(readFileSync(join(WEB_DIR, icon.src))),
      }));
      for (const icon of icons) {
        assert.equal(icon.type, "image/png");
        assert.equal(icon.sizes, `${icon.size[0]}x${icon.size[1]}`, icon.src);
      }
      const sizes = (purpose) => icons.filter((icon) => icon.purpose === purpose).map((icon) => icon.size[0]);
      assert.deepEqual(sizes("any"), [192, 512]);
      assert.deepEqual(sizes("maskable"), [512]);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
      await cdp.detach();
      await page.close();
    });

  test("after one visit the page starts with the server stopped; a new version is taken at the start after the one that fetched it", () =>
    fixture.inFreshProfile(async (context) => {
      const folder = join(workFolder("site"), "web");
      cpSync(WEB_DIR, folder, { recursive: true });
      const site = await servePage(folder);
      const port = site.server.address().port;
      const page = await openPage(context, site.url);
      await untilOfflineReady(page);
      site.close();
      await new Promise((done) => site.server.on("close", done));

      await page.reload();
      await page.waitForFunction(() => tesorivo.phase === "running");
      await untilKeyWait(page);
      assert.deepEqual(page.problems, []);
      assert.equal(await page.evaluate(() => document.querySelector("meta[name=version]")), null);

      // A new version on the server: a page that differs, and so a worker that does.
      const again = await servePage(folder, port);
      const index = join(folder, "index.html");
      writeFileSync(index, readFileSync(index, "utf8").replace("<title>", '<meta name="version" content="2">\n<title>'));
      const worker = join(folder, "sw.js");
      writeFileSync(worker, readFileSync(worker, "utf8").replace(/const VERSION = "[0-9a-f]+"/, 'const VERSION = "2"'));

      // This start still runs the version it has, and fetches the new one.
      await page.reload();
      await page.waitForFunction(() => tesorivo.phase === "running");
      assert.equal(await page.evaluate(() => document.querySelector("meta[name=version]")), null);
      await page.waitForFunction(async () => (await caches.keys()).includes("tesorivo-2") && !(await caches.keys()).some((name) => name !== "tesorivo-2"));
      await page.reload();
      await page.waitForFunction(() => tesorivo.phase === "running");
      assert.notEqual(await page.evaluate(() => document.querySelector("meta[name=version]")), null);
      again.close();
    }));
});
