// `make web-check`: the browser build played in headless Chromium (Debian's), driven by
// playwright-core. A first start in a German browser: title, hero, map, a run (paused and resumed
// once) until the hero dies with no revive left, the results, collect, back to the title; then a
// reload, which must find the collected gold and the run's totals in the profile. Also: F11 full
// screen, a tap on a phone-sized touch screen, and the page's message where WebAssembly or WebGL
// is missing. Fails on any console error. Screenshots and the measured figures go to OUT.
//
//   node web/check.mjs URL OUT          (PLAYWRIGHT: the folder holding node_modules/playwright-core)
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require(path.join(process.env.PLAYWRIGHT, 'node_modules', 'playwright-core'));

const [url, out] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
for (const f of fs.readdirSync(out)) if (f.endsWith('.png')) fs.unlinkSync(path.join(out, f));

const RUN_SECONDS = 480;  // the hero dies well within this standing still on the hard moor
const problems = [];
const shots = [];
const figures = {};
const log = (...a) => console.log('web-check:', ...a);

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});

function watch(page, label) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`${label}: console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`${label}: page error: ${e.message}`));
}

async function shot(page, name) {
  const file = path.join(out, `${String(shots.length + 1).padStart(2, '0')}-${name}.png`);
  await page.screenshot({ path: file });
  shots.push(file);
}

// What the game reports about itself (app/WebProbe.cpp).
async function probe(page, button = '', profile = false) {
  return page.evaluate(([b, p]) => {
    if (!window.Module || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(UTF8ToString(Module.ccall('tw_web_probe', 'number', ['string', 'number'], [b, p ? 1 : 0])));
  }, [button, profile]);
}

async function until(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const p = await probe(page);
    if (p && test(p)) return p;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}; the game shows ${JSON.stringify(p && { scene: p.scene, panel: p.panel })}`);
    await page.waitForTimeout(100);
  }
}

// The middle of a shown button, in the page's coordinates, or null.
async function where(page, name) {
  const p = await probe(page, name);
  if (!p || !p.button) return null;
  // Canvas units to the drawing's pixels (as engine/platform/sdl/WindowGeometry.cpp maps them
  // back), then to the page's.
  return page.evaluate(([b, ref]) => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const unit = Math.min(c.width / ref[0], c.height / ref[1]);
    const x = (b.x + b.w / 2) * unit, y = c.height - (b.y + b.h / 2) * unit;
    return { x: r.left + x * r.width / c.width, y: r.top + y * r.height / c.height };
  }, [p.button, p.reference]);
}

async function click(page, name, seconds = 15) {
  const end = Date.now() + seconds * 1000;
  let at = await where(page, name);
  while (!at) {
    if (Date.now() > end) throw new Error(`no button "${name}" showed within ${seconds} s`);
    await page.waitForTimeout(100);
    at = await where(page, name);
  }
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.waitForTimeout(60);
  await page.mouse.up();
  await page.waitForTimeout(60);
}

async function key(page, name) {
  await page.keyboard.down(name);
  await page.waitForTimeout(60);
  await page.keyboard.up(name);
}

function stats(ms) {
  const v = [...ms].sort((a, b) => a - b);
  if (v.length === 0) return null;
  const at = (q) => v[Math.min(v.length - 1, Math.round(q * (v.length - 1)))];
  return { frames: v.length, p50: +at(0.5).toFixed(2), p99: +at(0.99).toFixed(2), max: +v[v.length - 1].toFixed(2) };
}

async function openGame(context, label) {
  const page = await context.newPage();
  watch(page, label);
  await page.goto(url);
  const title = await until(page, 'the title screen', (p) => p.scene === 'MainMenuScene', 60);
  // Two frames more, so that the title is drawn, not only built.
  await page.waitForTimeout(50);
  return { page, title };
}

try {
  // --- A first start, a whole run, collect. ---------------------------------------------------
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale: 'de-DE' });
  const { page, title } = await openGame(context, 'first start');
  figures.timeToTitleMs = Math.round(await page.evaluate(() => performance.now()));
  log(`title after ${figures.timeToTitleMs} ms`);
  if (title.language !== 'German') problems.push(`the first start in a German browser chose ${title.language}`);
  await page.waitForTimeout(1500);
  await shot(page, 'title-german');

  // Full screen by F11, and back.
  await page.locator('#canvas').focus();
  await key(page, 'F11');
  await page.waitForTimeout(500);
  if (!(await page.evaluate(() => document.fullscreenElement !== null))) problems.push('F11 did not take the page full screen');
  await shot(page, 'title-fullscreen');
  await key(page, 'F11');
  await page.waitForTimeout(500);
  if (await page.evaluate(() => document.fullscreenElement !== null)) problems.push('a second F11 did not leave full screen');
  // The title's button does the same.
  await page.waitForSelector('#full', { state: 'visible', timeout: 5000 });
  await page.click('#full');
  await page.waitForTimeout(500);
  if (!(await page.evaluate(() => document.fullscreenElement !== null))) problems.push('the full-screen button did not take the page full screen');
  await key(page, 'F11');
  await page.waitForTimeout(500);

  const before = (await probe(page, '', true)).profile;
  await click(page, 'StartButton');
  await until(page, 'hero selection', (p) => p.scene === 'CharacterScene');
  await page.waitForTimeout(800);
  await click(page, 'Character_Priestess');
  await page.waitForTimeout(300);
  await shot(page, 'hero');
  await click(page, 'Start');
  await until(page, 'map selection', (p) => p.scene === 'MapScene');
  await page.waitForTimeout(800);
  await click(page, 'Map_Moor');
  await page.waitForTimeout(300);
  await shot(page, 'map');
  await click(page, 'Hard');
  await until(page, 'the run', (p) => p.scene === 'GameScene', 60);
  const runStart = Date.now();
  await page.waitForTimeout(3000);
  await shot(page, 'run');

  // Pause and resume once.
  await key(page, 'Escape');
  await until(page, 'the pause menu', (p) => p.panel === 'pause', 10);
  await page.waitForTimeout(500);
  await shot(page, 'pause');
  await click(page, 'Resume');
  await until(page, 'the run to go on', (p) => p.panel !== 'pause', 10);

  // Stand still until the end; answer the panels as they come.
  let peak = { enemies: -1 };
  const seen = new Set();
  let last = null;
  for (;;) {
    if (Date.now() - runStart > RUN_SECONDS * 1000) throw new Error(`the run was still going after ${RUN_SECONDS} s`);
    const p = await probe(page);
    last = p;
    if (p.scene === 'ResultScene') break;
    if (p.scene !== 'GameScene') throw new Error(`the run left for ${p.scene}`);
    if (p.panel === '' && p.live.enemies > peak.enemies) peak = { enemies: p.live.enemies, gems: p.live.gems, projectiles: p.live.projectiles, ms: p.frameMs, at: Math.round((Date.now() - runStart) / 1000) };
    if (p.panel !== '' && !seen.has(p.panel)) {
      seen.add(p.panel);
      await page.waitForTimeout(700);
      await shot(page, `panel-${p.panel}`);
    }
    if (p.panel === 'levelup') {
      if (await where(page, 'LevelUpChoice')) await click(page, 'LevelUpChoice', 2);
      if (await where(page, 'Select')) await click(page, 'Select', 2);
    } else if (p.panel === 'relic') {
      if (await where(page, 'Select')) await click(page, 'Select', 2);
    } else if (p.panel === 'gameover' || p.panel === 'revive') {
      // No advert: the hero stays dead (a revive left would be spent first by the panel itself).
      if (await where(page, 'OK')) await click(page, 'OK', 2);
    } else if (p.panel === 'clear') {
      throw new Error('the hero outlived the whole run');
    } else if (p.panel !== '' && p.panel !== 'pause') {
      throw new Error(`an unexpected panel: ${p.panel}`);
    }
    await page.waitForTimeout(250);
  }
  figures.runSeconds = Math.round((Date.now() - runStart) / 1000);
  figures.peak = { enemies: peak.enemies, gems: peak.gems, projectiles: peak.projectiles, secondsIntoRun: peak.at, frameMs: stats(peak.ms || []) };
  log(`run over after ${figures.runSeconds} s; at its peak ${peak.enemies} enemies, frames ${JSON.stringify(figures.peak.frameMs)}`);
  await page.waitForTimeout(1500);
  await shot(page, 'results');
  const kept = await page.evaluate(() => Module.twFilesKept);
  await click(page, 'NormalButton');
  await until(page, 'the title after the results', (p) => p.scene === 'MainMenuScene', 30);
  await page.waitForTimeout(1500);
  await shot(page, 'title-after-run');
  const after = (await probe(page, '', true)).profile;
  if (!(after.Gold > before.Gold)) problems.push(`collecting paid no gold (before ${before.Gold}, after ${after.Gold})`);
  if (!(after.TotalKilled > 0)) problems.push('the run added no kills to the totals');
  await page.waitForFunction((k) => Module.twFilesKept > k, kept, { timeout: 10000 });

  // --- The profile survives a reload. --------------------------------------------------------
  const reloadStart = Date.now();
  await page.reload();
  await until(page, 'the title after the reload', (p) => p.scene === 'MainMenuScene', 60);
  figures.reloadToTitleMs = Date.now() - reloadStart;
  await page.waitForTimeout(1500);
  await shot(page, 'title-after-reload');
  const reloaded = (await probe(page, '', true)).profile;
  for (const k of ['Gold', 'TotalGold', 'TotalKilled', 'TotalHealed']) {
    if (reloaded[k] !== after[k]) problems.push(`after the reload the profile's ${k} is ${reloaded[k]}, not ${after[k]}`);
  }
  figures.profile = { Gold: reloaded.Gold, TotalGold: reloaded.TotalGold, TotalKilled: reloaded.TotalKilled };
  await context.close();

  // --- A phone: touch on a small screen. -----------------------------------------------------
  const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  const { page: p2 } = await openGame(phone, 'phone');
  await p2.waitForTimeout(1000);
  await shot(p2, 'phone-title');
  const start = await where(p2, 'StartButton');
  const cdp = await phone.newCDPSession(p2);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: start.x, y: start.y }] });
  await p2.waitForTimeout(80);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await until(p2, 'hero selection after a tap', (p) => p.scene === 'CharacterScene', 10);
  await p2.waitForTimeout(1000);
  await shot(p2, 'phone-hero');
  await phone.close();

  // --- The benchmarks' peak run drawn in the page (web/peak.cpp), at the native bench's size. --
  const big = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const p3 = await big.newPage();
  watch(p3, 'peak');
  await p3.goto(url.replace(/index\.html$/, '') + 'peak.html');
  await p3.waitForFunction(() => window.twPeak, null, { timeout: 180000 });
  figures.peakPage = await p3.evaluate(() => window.twPeak);
  for (const k of ['p50', 'p99', 'max', 'intervalP50']) figures.peakPage[k] = +figures.peakPage[k].toFixed(2);
  log(`peak page: ${JSON.stringify(figures.peakPage)}`);
  await shot(p3, 'peak');
  await big.close();

  // --- What a browser without WebAssembly or WebGL is told. ----------------------------------
  for (const [what, script] of [
    ['webassembly', () => { delete window.WebAssembly; }],
    ['webgl', () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
      };
    }],
  ]) {
    const c = await browser.newContext({ viewport: { width: 800, height: 450 } });
    const p = await c.newPage();
    await p.addInitScript(script);
    await p.goto(url);
    await p.waitForTimeout(300);
    const text = await p.locator('#message').innerText();
    const wanted = what === 'webgl' ? 'WebGL' : 'WebAssembly';
    if (!text.includes(wanted)) problems.push(`without ${wanted} the page says "${text}"`);
    await shot(p, `no-${what}`);
    await c.close();
  }
} catch (e) {
  problems.push(`the walk stopped: ${e.message}`);
} finally {
  await browser.close();
}

fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
log(`figures: ${JSON.stringify(figures)}`);
log(`screenshots: ${shots.length} in ${out}`);
if (problems.length > 0) {
  for (const p of problems) console.error(`web-check: FAIL: ${p}`);
  process.exit(1);
}
log('passed');
