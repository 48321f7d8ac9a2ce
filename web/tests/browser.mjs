// Debian's chromium, headless, for the page's tests and benchmarks: no browser is downloaded, and the
// browser is kept off the network (this machine reaches none) and out of the user's own profile.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

import { serveFolder } from "../tools/serve.mjs";

export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("chromium is not on PATH: scripts/test browser and scripts/bench-web install it");
}

// A browser with a fresh profile of its own; close() removes the profile.
export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "tesorivo-chromium-"));
  const args = [
    "--headless=new",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
    "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
    `--user-data-dir=${profile}`,
  ];
  // The sandbox needs an unprivileged user; root has none to drop to.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 1024 },
  });
  return {
    browser,
    profile,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page's folder served on the loopback address (on any free port, or the one given).
export async function servePage(folder, port = 0) {
  const server = await serveFolder(folder, port);
  return { server, url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A page on a slow mobile line, as Lighthouse's mobile run has it (1.6 Mbit/s down, 750 kbit/s up,
// 150 ms), nothing cached, and its processor slowed down as many times as asked; its CDP session.
export async function slowLine(page, { cpuSlowdown = 1 } = {}) {
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false,
    latency: 150,
    downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 0.75e6 / 8,
  });
  if (cpuSlowdown > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpuSlowdown });
  return cdp;
}
