// The web page in a real browser: Debian's Chromium, headless, driven through the DevTools protocol
// over a pipe (no packages needed). The page loads and shows the setup screen, takes 6, shows the
// intro's first caption as the recorder does, plays sound, stands still with its sound suspended
// while paused (Pause) and goes on from there, ends with exit code 255 on Ctrl+C, Ctrl+Pause on the
// setup screen and Escape in the scenes, logs no error, and its deterministic mode gives the native
// program's frame fingerprints. With --measure it also plays the whole demo and
// reports the page's sizes, its start-up time and the browser's CPU time; in turns with it, --rounds
// N times each (2), another build of this page (--baseline DIR, its page folder) and another page
// (--compare DIR, the emulator page, for as long as our demo), with the ratios.
//
// Usage: node tests/web/browser_test.mjs [--web build-web] [--native build]
//   [--measure [--baseline DIR] [--compare DIR] [--rounds N]] [--only GROUP,...]
// Exit code 0 when every check passes or when Chromium cannot start (then it says so), 1 otherwise.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
// The web build's folder; the page's own files are in its page/ folder.
const webBuild = path.resolve(option('--web', 'build-web'));
const webDir = fs.existsSync(path.join(webBuild, 'page', 'index.html')) ? path.join(webBuild, 'page') : webBuild;
const nativeDir = path.resolve(option('--native', 'build'));
const measure = args.includes('--measure');
// --only GROUP,...: only these groups of checks (live, endings, touch, access, fallback, loading, modules, record,
// timeline, seek).
const only = option('--only', null)?.split(',');
const runs = (group) => !only || only.includes(group);

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) ++failures;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- A static server for the page ----

// Serves the page's folder as scripts/serve-web.sh does (each file in its precompressed form when
// the browser takes it). Under /module/NAME/ the page is the same but its voranthe.s3m is the
// module NAME of the table given (a missing one is a 404).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.mp4': 'video/mp4',
  '.wasm': 'application/wasm', '.s3m': 'application/octet-stream',
  // The files of the page compared with --compare.
  '.jsdos': 'application/zip', '.json': 'application/json', '.mjs': 'text/javascript', '.png': 'image/png',
  '.woff': 'font/woff' };
function serve(folder, modules = {}) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const replaced = /^module\/([^/]+)\/(.*)$/.exec(name);
    if (replaced) {
      name = replaced[2] || 'index.html';
      if (name === 'voranthe.s3m') {
        const data = modules[replaced[1]];
        if (data) res.writeHead(200, { 'Content-Type': types['.s3m'] }).end(data);
        else res.writeHead(404).end();
        return;
      }
    }
    let file = path.join(folder, name);
    if (!file.startsWith(folder + path.sep) || !types[path.extname(file)] || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)], 'Vary': 'Accept-Encoding' };
    const accepted = (req.headers['accept-encoding'] || '').split(',').map((e) => e.split(';')[0].trim());
    for (const [code, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepted.includes(code) && fs.existsSync(file + suffix)) {
        file += suffix;
        headers['Content-Encoding'] = code;
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(file).size;
    res.writeHead(200, headers);
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- Chromium through the DevTools protocol on fds 3 (to it) and 4 (from it) ----

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch { /* not here */ }
    }
  }
  return null;
}

class Browser {
  constructor(executable) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'voranthe-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${this.profile}`, '--remote-debugging-pipe', '--window-size=960,800',
      '--autoplay-policy=user-gesture-required', '--disable-dev-shm-usage'];
    // Chromium's sandbox cannot start as root.
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    this.process = spawn(executable, [...flags, 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.process.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    this.exited = new Promise((resolve) => this.process.on('exit', resolve));
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    this.process.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject, method } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(`${method}: ${message.error.message}`));
          else resolve(message.result);
        } else if (message.method) {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.process.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), sleep(3000)]);
    } catch { /* already gone */ }
    await Promise.race([this.exited, sleep(3000)]);
    if (this.process.exitCode === null) this.process.kill('SIGKILL');
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// One tab: its session, its console's errors, and helpers over Runtime.evaluate.
class Tab {
  static async open(browser) {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(browser, sessionId, targetId);
    browser.listeners.push((m) => { if (m.sessionId === sessionId) tab.event(m); });
    for (const domain of ['Page', 'Runtime', 'Log']) await tab.send(`${domain}.enable`);
    await tab.send('Emulation.setDeviceMetricsOverride',
      { width: 960, height: 800, deviceScaleFactor: 1, mobile: false });
    return tab;
  }

  constructor(browser, sessionId, targetId) {
    Object.assign(this, { browser, sessionId, targetId });
    this.errors = [];
    this.logs = [];
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  event(m) {
    if (m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      this.logs.push(`${m.params.type}: ${text}`);
      if (m.params.type === 'error' || m.params.type === 'assert') this.errors.push(text);
    } else if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      this.errors.push(`exception: ${d.exception?.description ?? d.text}`);
    } else if (m.method === 'Log.entryAdded' &&
               (m.params.entry.level === 'error' || m.params.entry.source === 'deprecation')) {
      this.errors.push(`${m.params.entry.source}: ${m.params.entry.text} ${m.params.entry.url ?? ''}`);
    }
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description}`);
    return r.result.value;
  }

  // Polls expression until it is truthy; its value, or null after limitMs (a safety net only).
  async waitFor(expression, limitMs, intervalMs = 20) {
    const until = Date.now() + limitMs;
    for (;;) {
      const value = await this.evaluate(`(() => { try { return ${expression}; } catch { return null; } })()`);
      if (value) return value;
      if (Date.now() > until) return null;
      await sleep(intervalMs);
    }
  }

  // A key without text (the modifiers as the protocol counts them: 1 Alt, 2 Ctrl, 8 Shift).
  async pressKey(base) {
    const key = { nativeVirtualKeyCode: base.windowsVirtualKeyCode, ...base };
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  }

  // Polls the async predicate until it is true; false after limitMs (a safety net only).
  async waitForAsync(predicate, limitMs, intervalMs = 20) {
    const until = Date.now() + limitMs;
    for (;;) {
      if (await predicate()) return true;
      if (Date.now() > until) return false;
      await sleep(intervalMs);
    }
  }

  async key(character, code, keyCode) {
    const base = { key: character, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', text: character, ...base });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  // The middle of an element of the page, in the page's pixels.
  async centre(selector) {
    return this.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  }

  // A finger's tap on the element.
  async tapOn(selector) {
    const { x, y } = await this.centre(selector);
    await this.tap(x, y);
  }

  // A finger's tap at x, y.
  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A click of the mouse's left button at x, y.
  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // The canvas as the page shows it, as RGB pixels.
  async screenshot() {
    const rect = await this.evaluate(`(() => { const r = document.getElementById('canvas')
      .getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
    const shot = await this.send('Page.captureScreenshot', { format: 'png', clip: { ...rect, scale: 1 } });
    return decodePng(Buffer.from(shot.data, 'base64'));
  }
}

// ---- Pictures ----

// Decodes an 8-bit PNG (greyscale, RGB, indexed or with alpha) into RGB pixels.
function decodePng(data) {
  let at = 8;
  let width = 0, height = 0, colourType = 0, palette = null;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit non-interlaced PNGs');
      colourType = body[9];
    } else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) {
      if (colourType === 3) rgb[i * 3 + k] = palette[rows[i] * 3 + k];
      else if (channels < 3) rgb[i * 3 + k] = rows[i * channels];
      else rgb[i * 3 + k] = rows[i * channels + k];
    }
  }
  return { width, height, rgb };
}

// The picture shrunk to width x height by averaging the source pixels under each target pixel.
function downscale(picture, width, height) {
  const out = new Float64Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const y0 = Math.floor(y * picture.height / height), y1 = Math.max(y0 + 1, Math.floor((y + 1) * picture.height / height));
    for (let x = 0; x < width; ++x) {
      const x0 = Math.floor(x * picture.width / width), x1 = Math.max(x0 + 1, Math.floor((x + 1) * picture.width / width));
      for (let k = 0; k < 3; ++k) {
        let sum = 0;
        for (let sy = y0; sy < y1; ++sy)
          for (let sx = x0; sx < x1; ++sx) sum += picture.rgb[(sy * picture.width + sx) * 3 + k];
        out[(y * width + x) * 3 + k] = sum / ((y1 - y0) * (x1 - x0));
      }
    }
  }
  return out;
}

// How far two pictures of the same size are apart: the mean difference of a component (0..255),
// and the share of pixels that are lit in one and dark in the other.
function compare(a, b) {
  let sum = 0, mismatched = 0, lit = 0;
  const pixels = a.length / 3;
  for (let i = 0; i < pixels; ++i) {
    let la = 0, lb = 0;
    for (let k = 0; k < 3; ++k) {
      sum += Math.abs(a[i * 3 + k] - b[i * 3 + k]);
      la = Math.max(la, a[i * 3 + k]);
      lb = Math.max(lb, b[i * 3 + k]);
    }
    if (lb > 64) ++lit;
    if ((la > 64) !== (lb > 64)) ++mismatched;
  }
  return { meanDifference: sum / (pixels * 3), mismatchedShare: mismatched / pixels, litShare: lit / pixels };
}

// The recorder's frame displayed at ms into scene (6 typed), as RGB.
function recorderFrame(scene, msIntoScene) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voranthe-frames-'));
  try {
    const run = spawnSync(path.join(nativeDir, 'voranthe-record'),
      ['--keys', '6', '--frames', dir, '--scene', scene, '--timeline'], { cwd: nativeDir });
    if (run.status !== 0) throw new Error(`voranthe-record: exit code ${run.status}: ${run.stderr}`);
    const timeline = run.stderr.toString();
    const start = Number(timeline.split('\n').find((l) => l.endsWith(' ' + scene)).split(' ')[0]);
    const rows = fs.readFileSync(path.join(dir, 'frames.tsv'), 'utf8').trim().split('\n').slice(1)
      .map((l) => l.split('\t'));
    const row = rows.find((r) => Number(r[1]) >= start + msIntoScene);
    return decodePng(fs.readFileSync(path.join(dir, `${row[0].padStart(6, '0')}.png`)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---- The checks ----

// The setup screen, the key 6, the first caption, the sound, the console.
async function liveChecks(browser, url) {
  const tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url });
  const firstFrame = await tab.waitFor('VorantheWeb.firstFrameMs', 20000);
  check(firstFrame !== null, 'the page shows its first frame');
  if (firstFrame === null) return tab;
  const setup = await tab.waitFor('VorantheWeb.setupShownMs', 5000);
  const loaded = await tab.evaluate(`performance.getEntriesByType('navigation')[0].loadEventEnd`);
  console.log(`     the first picture on the canvas ${Math.round(firstFrame)} ms after navigation started,` +
    ` the setup screen ${Math.round(setup)} ms (the page's load event ${Math.round(loaded)} ms)`);
  // The recorder's frame of the setup screen is the one 150 ms into it: the canvas from then on.
  await tab.waitFor(`VorantheWeb.shownMs >= VorantheWeb.scenes.find((s) => s.name === 'SetupScreen').ms + 150`, 5000);
  const setupShot = downscale(await tab.screenshot(), 320, 200);
  const setupFrame = downscale(recorderFrame('SetupScreen', 150), 320, 200);
  const setupMatch = compare(setupShot, setupFrame);
  check(setup && setupMatch.mismatchedShare < 0.01 && setupMatch.litShare > 0.01 && setupMatch.meanDifference < 6,
    'the canvas shows the setup screen', JSON.stringify(setupMatch));

  await tab.key('6', 'Digit6', 54);
  const intro = await tab.waitFor(
    `(VorantheWeb.scenes.find((s) => s.name === 'IntroCaptions') || {}).ms`, 10000);
  check(intro !== null, 'the setup screen takes 6 and the intro starts');
  if (intro === null) return tab;
  check(await tab.waitFor(`document.getElementById('start').hidden`, 5000),
    'the Start control is gone once the scenes run (6 typed)');

  // Pause while the first caption fades in (from about 0.75 s to 1.55 s into the intro, a step
  // every fourth frame): the picture and the sound stand still until Pause is pressed again.
  await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + 900}`, 10000);
  await tab.pressKey({ key: 'Pause', code: 'Pause', windowsVirtualKeyCode: 19 });
  await tab.waitFor(`VorantheWeb.paused && VorantheWeb.audioReport().state === 'suspended'`, 5000);
  const pausedShot = await tab.screenshot();
  await tab.evaluate('VorantheWeb.audioReport()');
  const cpuBefore = chromiumCpuSeconds(browser.process.pid);
  await sleep(1000);
  const cpuPaused = chromiumCpuSeconds(browser.process.pid) - cpuBefore;
  const pausedLater = await tab.screenshot();
  const pausedSound = await tab.evaluate('VorantheWeb.audioReport()');
  console.log(`     CPU of Chromium's processes in 1 s of pause: ${(100 * cpuPaused).toFixed(1)} % of one core`);
  check(pausedShot.rgb.equals(pausedLater.rgb), 'Pause stops the picture (two screenshots 1 s apart are identical)');
  check(pausedSound.state === 'suspended' && pausedSound.peak === 0,
    'Pause suspends the audio context, which plays nothing meanwhile', JSON.stringify(pausedSound));
  const pausedAtMs = await tab.evaluate('VorantheWeb.shownMs');
  await tab.pressKey({ key: 'Pause', code: 'Pause', windowsVirtualKeyCode: 19 });
  // The next picture is the fade's next step: the program's clock has left the pause out.
  const step = (await tab.waitFor(`VorantheWeb.shownMs !== ${pausedAtMs} && VorantheWeb.shownMs`, 3000)) - pausedAtMs;
  const movedOn = await tab.waitForAsync(async () => !(await tab.screenshot()).rgb.equals(pausedLater.rgb), 3000);
  check(movedOn && step > 0 && step < 300, 'Pause again: the picture moves on from where it stopped',
    `${movedOn ? 'moved on' : 'stood still'}, the program's clock ${Math.round(step)} ms on from the paused picture`);

  // The first caption is held at full brightness from about 1.6 s to 3.1 s into the intro. The
  // program's clock has left the pause out: the caption is there at the same time of it.
  const at = 2300;
  await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + at}`, 10000);
  const captionShot = downscale(await tab.screenshot(), 320, 200);
  const captionFrame = downscale(recorderFrame('IntroCaptions', at), 320, 200);
  const captionMatch = compare(captionShot, captionFrame);
  check(captionMatch.litShare > 0.005 && captionMatch.mismatchedShare < 0.01 && captionMatch.meanDifference < 6,
    'the canvas shows the first caption as the recorder does', JSON.stringify(captionMatch));

  const sound = await tab.evaluate('VorantheWeb.audioReport()');
  check(sound.state === 'running' && sound.worklet && sound.peak > 0.01 && sound.analysedPeak > 0.001 &&
    sound.underruns === 0, 'the AudioWorklet plays the music, without an underrun', JSON.stringify(sound));

  // Alt+Enter: the screen alone at 4:3 in the middle of the whole display, and back.
  const altEnter = async () => {
    const base = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, modifiers: 1 };
    await tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
    await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  };
  await altEnter();
  const full = await tab.waitFor(`document.fullscreenElement && (() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { id: document.fullscreenElement.id, width: r.width, height: r.height, x: r.x, y: r.y,
             screenWidth: innerWidth, screenHeight: innerHeight }; })()`, 5000);
  check(full && full.id === 'screen' && Math.abs(full.width * 3 - full.height * 4) <= 4 &&
    (Math.abs(full.width - full.screenWidth) <= 1 || Math.abs(full.height - full.screenHeight) <= 1),
    'Alt+Enter shows the screen full screen at 4:3', JSON.stringify(full));
  await altEnter();
  check(await tab.waitFor('!document.fullscreenElement', 5000), 'Alt+Enter again leaves full screen');
  return tab;
}

// The ways the user ends the demo at once, each with exit code 255; the screen as the program
// leaves it stays on the canvas. Escape on the setup screen is a key for the screen (which draws
// its menu again) and ends nothing; once the scenes run it ends the demo.
const ctrlC = { key: 'c', code: 'KeyC', windowsVirtualKeyCode: 67, modifiers: 2 };
const ctrlPause = { key: 'Pause', code: 'Pause', windowsVirtualKeyCode: 19, modifiers: 2 };
const escape = { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 };
const endings = [
  { what: 'Ctrl+C on the setup screen', key: ctrlC, screen: ['SetupScreen', 150] },
  { what: 'Ctrl+Pause (Ctrl+Break) on the setup screen', key: ctrlPause, screen: ['SetupScreen', 150] },
  { what: 'Ctrl+C during the intro', intro: true, key: ctrlC, screen: ['IntroCaptions', 2300] },
  { what: 'Escape during the intro', intro: true, key: escape, screen: ['IntroCaptions', 2300] },
];

async function endingCheck(browser, url, ending) {
  const tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url });
  await tab.waitFor('VorantheWeb.setupShownMs', 20000);
  let ready = true;
  if (ending.intro) {
    await tab.pressKey(escape);
    await tab.key('6', 'Digit6', 54);
    const intro = await tab.waitFor(
      `(VorantheWeb.scenes.find((s) => s.name === 'IntroCaptions') || {}).ms`, 10000);
    ready = intro !== null && (await tab.evaluate('VorantheWeb.exitCode')) === null;
    check(ready, `${ending.what}: Escape on the setup screen ends nothing, 6 starts the intro`);
    if (ready) await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + 2000}`, 10000);
  }
  if (ready) {
    await tab.pressKey(ending.key);
    const code = await tab.waitFor('VorantheWeb.exitCode !== null && String(VorantheWeb.exitCode)', 10000);
    const statusText = await tab.evaluate(`document.getElementById('status').textContent`);
    const shown = compare(downscale(await tab.screenshot(), 320, 200),
      downscale(recorderFrame(...ending.screen), 320, 200));
    check(code === '255' && /ended/.test(statusText) && tab.errors.length === 0,
      `${ending.what} ends the demo with exit code 255`,
      `exit code ${code}, status "${statusText}"${tab.errors.length ? ', console: ' + tab.errors.join(' | ') : ''}`);
    check(shown.litShare > 0.005 && shown.mismatchedShare < 0.01 && shown.meanDifference < 6,
      `${ending.what}: the last screen stays on the canvas`, JSON.stringify(shown));
  }
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// The deterministic mode against the native program, for one key script.
async function recordCheck(browser, baseUrl, keys) {
  const tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url: `${baseUrl}?record&keys=${encodeURIComponent(keys)}` });
  const record = await tab.waitFor('VorantheWeb.record', 120000);
  const native = execFileSync(path.join(nativeDir, 'voranthe-frame-hashes'), [keys],
    { cwd: nativeDir, maxBuffer: 1 << 28 }).toString().trim().split('\n');
  const nativeCode = Number(native.pop().split(' ')[1]);
  if (!record) {
    check(false, `recorded run with keys ${keys}`, 'the page did not finish');
    return;
  }
  let first = -1;
  for (let i = 0; i < Math.max(native.length, record.hashes.length); ++i)
    if (native[i] !== record.hashes[i]) { first = i; break; }
  check(first < 0 && record.exitCode === nativeCode,
    `recorded run with keys ${keys}: ${record.hashes.length} frame fingerprints, exit code ${record.exitCode}`,
    first < 0 ? `identical to the native program's` :
      `line ${first + 1} differs: page "${record.hashes[first]}", native "${native[first]}"`);
  check(tab.errors.length === 0, `recorded run with keys ${keys}: no error in the console`, tab.errors.join(' | '));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// The whole demo in real time (not ?record) with the recorder's time of day and keys: the page's
// frame log has the native program's fingerprints line for line, and no picture was replaced
// before it was shown.
async function timelineCheck(browser, baseUrl) {
  const tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url: `${baseUrl}?time=12:00:00.00&keys=6&frame-log` });
  const code = await tab.waitFor('VorantheWeb.exitCode !== null && String(VorantheWeb.exitCode)', 200000, 1000);
  const log = await tab.evaluate('VorantheWeb.frames');
  const native = execFileSync(path.join(nativeDir, 'voranthe-frame-hashes'), ['6'],
    { cwd: nativeDir, maxBuffer: 1 << 28 }).toString().trim().split('\n');
  native.pop();
  const frames = (log || []).filter((line) => line.startsWith('frame\t')).map((line) => line.split('\t'));
  let first = -1;
  for (let i = 0; i < Math.max(native.length, frames.length); ++i)
    if (!frames[i] || native[i] !== frames[i][1]) { first = i; break; }
  check(code === '0' && first < 0, `real-time run with keys 6 at noon: ${frames.length} frames, exit code ${code}`,
    first < 0 ? `its frame log has the native program's fingerprints` :
      `line ${first + 1} differs: page "${frames[first] ? frames[first][1] : 'none'}", native "${native[first]}"`);
  // A replaced frame is a lost picture when neither the shown frame before it nor the one after
  // it had its picture (a still picture replaced by the same one loses nothing).
  const picture = (f) => f[1].split(' ').slice(1).join(' ');
  const shown = frames.map((f, i) => i).filter((i) => frames[i][4] !== 'replaced');
  const replacedAt = [];
  let lost = 0;
  for (let i = 0, s = -1; i < frames.length; ++i) {
    if (frames[i][4] !== 'replaced') {
      s = i;
      continue;
    }
    const after = shown.find((j) => j > i);
    const isLost = (s < 0 || picture(frames[s]) !== picture(frames[i])) &&
      (after === undefined || picture(frames[after]) !== picture(frames[i]));
    if (isLost) ++lost;
    replacedAt.push(`${frames[i][2]}${isLost ? ' (lost)' : ''}`);
  }
  const late = frames.filter((f) => f[4] !== 'replaced').map((f) => Number(f[4]) - Number(f[2]));
  const worst = late.length ? Math.max(...late) : 0;
  check(lost === 0, 'real-time run: no picture lost', `${replacedAt.length} frames replaced before they were ` +
    `shown${replacedAt.length ? ' (at ' + replacedAt.slice(0, 10).join(', ') + ' ms)' : ''}, ${lost} pictures lost;` +
    ` shown at most ${worst.toFixed(1)} ms after its time`);
  const scenes = (log || []).filter((line) => line.startsWith('scene\t')).length;
  check(scenes > 10, 'real-time run: the frame log has the scenes\' starts', `${scenes} scene lines`);
  check(tab.errors.length === 0, 'real-time run: no error in the console', tab.errors.join(' | '));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// The frames after the page's n-th seek landed (the frame log's lines split at tabs), once there
// are at least count of them; null when they do not come.
async function framesAfterSeek(tab, n, count) {
  const got = await tab.waitFor(`(() => {
    const log = VorantheWeb.frames;
    let seeks = 0, at = -1;
    for (let i = 0; i < log.length; ++i) if (log[i].startsWith('seek\t') && ++seeks === ${n}) at = i;
    if (at < 0) return null;
    const after = log.slice(at);
    return after.filter((l) => l.startsWith('frame\t')).length >= ${count} ? after : null;
  })()`, 30000);
  return got ? got.map((line) => line.split('\t')) : null;
}

// Checks that the frames after a seek are the native run's frames of the same numbers, from the
// start of the scene it landed on.
function seekLanded(what, lines, scene, native) {
  if (!lines) {
    check(false, what, 'no seek landed');
    return;
  }
  const firstScene = lines.find((l) => l[0] === 'scene');
  const frames = lines.filter((l) => l[0] === 'frame');
  const differing = frames.find((f) => native[Number(f[1].split(' ')[0])] !== f[1]);
  check(firstScene && firstScene[1] === scene && !differing, what,
    `landed at ${lines[0][1]} ms after ${lines[0][2]} ms, scene ${firstScene ? firstScene[1] : 'none'}; ` +
    (differing ? `frame "${differing[1]}" differs from the native "${native[Number(differing[1].split(' ')[0])]}"` :
      `${frames.length} frames as the native run's`));
}

// #scene= opens the page at a scene, and a chapter button (a scene before it: the run starts anew)
// goes to another; the frames after each landing are the native run's.
async function seekChecks(browser, baseUrl) {
  const native = execFileSync(path.join(nativeDir, 'voranthe-frame-hashes'), ['6'],
    { cwd: nativeDir, maxBuffer: 1 << 28 }).toString().trim().split('\n');
  const tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url: `${baseUrl}?time=12:00:00.00&frame-log#scene=PlasmaScene` });
  seekLanded('#scene=PlasmaScene opens at the plasma', await framesAfterSeek(tab, 1, 150), 'PlasmaScene', native);
  const chapters = await tab.evaluate(`[...document.querySelectorAll('#chapters button')].map((b) => ({
    scene: b.dataset.scene, current: b.getAttribute('aria-current') === 'true' }))`);
  const plasma = chapters.findIndex((c) => c.scene === 'PlasmaScene');
  check(plasma > 1 && chapters[plasma].current && chapters.filter((c) => c.current).length === 1,
    'the chapters: a button per scene, the plasma\'s marked', chapters.map((c) => c.scene).join(' '));
  const earlier = chapters[plasma - 1].scene;
  await tab.evaluate(`document.querySelector('#chapters [data-scene="${earlier}"]').click()`);
  seekLanded(`the chapter of ${earlier} goes back to it`, await framesAfterSeek(tab, 2, 150), earlier, native);
  // Page Down goes on to the next scene, Home to the first.
  await tab.pressKey({ key: 'PageDown', code: 'PageDown', windowsVirtualKeyCode: 34 });
  seekLanded('Page Down goes on to the next scene', await framesAfterSeek(tab, 3, 150), 'PlasmaScene', native);
  await tab.pressKey({ key: 'Home', code: 'Home', windowsVirtualKeyCode: 36 });
  seekLanded('Home goes back to the first scene', await framesAfterSeek(tab, 4, 150), 'IntroCaptions', native);
  check(tab.errors.length === 0, 'seeking: no error in the console', tab.errors.join(' | '));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// Opens the page and waits for the setup screen; the tab, or null when it did not come.
async function openAtSetup(browser, url, what) {
  const tab = await Tab.open(browser);
  await tab.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  await tab.send('Page.navigate', { url });
  const setup = await tab.waitFor('VorantheWeb.setupShownMs', 20000);
  if (!setup) check(false, `${what}: the page shows the setup screen`);
  return setup ? tab : null;
}

const introStarted = `(VorantheWeb.scenes.find((s) => s.name === 'IntroCaptions') || {}).ms`;

// The picture stands still for a second (two screenshots identical) with the sound suspended.
async function standsStill(tab) {
  if (!await tab.waitFor(`VorantheWeb.paused && VorantheWeb.audioReport().state === 'suspended'`, 5000)) return false;
  const before = await tab.screenshot();
  await tab.evaluate('VorantheWeb.audioReport()');
  await sleep(1000);
  const after = await tab.screenshot();
  const sound = await tab.evaluate('VorantheWeb.audioReport()');
  return before.rgb.equals(after.rgb) && sound.state === 'suspended' && sound.peak === 0;
}

// The program goes on again: the sound runs and plays the music (the picture may hold still).
async function movesOn(tab) {
  return !!(await tab.waitFor(`!VorantheWeb.paused &&
    ((r) => r.state === 'running' && r.peak > 0)(VorantheWeb.audioReport())`, 5000));
}

// The canvas shows the recorder's frame of that moment.
async function showsFrame(tab, scene, ms) {
  const shown = compare(downscale(await tab.screenshot(), 320, 200), downscale(recorderFrame(scene, ms), 320, 200));
  return { ok: shown.litShare > 0.005 && shown.mismatchedShare < 0.01 && shown.meanDifference < 6, shown };
}

// Touch: a tapped menu line types its digit; the Start control chooses 6; the controls pause, go on
// and end; P and space pause in the scenes; a hidden tab pauses; Play again starts anew.
async function touchChecks(browser, url) {
  // The device menu's last line, "6. AUTODETECTION", is the text screen's row 14.
  let tab = await openAtSetup(browser, url, 'tapping a menu line');
  if (tab) {
    const r = await tab.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
    await tab.tap(r.x + r.width * 0.45, r.y + r.height * 14.5 / 25);
    check(await tab.waitFor(introStarted, 10000) !== null, 'a tap on the menu line "6. AUTODETECTION" starts the intro');
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
  }

  tab = await openAtSetup(browser, url, 'the Start control');
  if (!tab) return;
  check(await tab.evaluate(`!document.getElementById('start').hidden`), 'the Start control is shown on the setup screen');
  await tab.tapOn('#start');
  const intro = await tab.waitFor(introStarted, 10000);
  check(intro !== null, 'a tap on the Start control starts the intro');
  if (intro === null) return;
  check(await tab.evaluate(`document.getElementById('start').hidden`), 'the Start control is gone once the scenes run');
  await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + 1000}`, 10000);
  await tab.tapOn('#pause');
  check(await standsStill(tab), 'a tap on the pause control stops the picture and suspends the sound');
  check(await tab.evaluate(`document.getElementById('pause').textContent === 'Go on'`), 'the pause control reads "Go on" meanwhile');
  await tab.tapOn('#pause');
  check(await movesOn(tab), 'a second tap goes on');

  const keyP = { key: 'p', code: 'KeyP', windowsVirtualKeyCode: 80 };
  const space = { key: ' ', code: 'Space', windowsVirtualKeyCode: 32 };
  for (const [what, key] of [['P', keyP], ['the space bar', space]]) {
    await tab.pressKey(key);
    check(await standsStill(tab), `${what} pauses once the scenes run`);
    await tab.pressKey(key);
    check(await movesOn(tab), `${what} again goes on`);
  }

  // The tab hidden and shown again, as the browser tells it (document.hidden, visibilitychange).
  const visibility = (hidden) => tab.evaluate(`(() => {
    Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
    document.dispatchEvent(new Event('visibilitychange')); return true; })()`);
  await visibility(true);
  check(await standsStill(tab), 'a hidden tab pauses');
  await visibility(false);
  check(await movesOn(tab), 'shown again, it goes on');
  await tab.pressKey(keyP);
  await visibility(true);
  await visibility(false);
  check(await standsStill(tab), 'paused by the viewer, hidden and shown again, it stays paused');
  await tab.pressKey(keyP);
  check(await movesOn(tab), 'and goes on with P');

  await tab.tapOn('#end');
  const code = await tab.waitFor('VorantheWeb.exitCode !== null && String(VorantheWeb.exitCode)', 10000);
  check(code === '255', 'the end control ends the demo with exit code 255', `exit code ${code}`);
  check(await tab.evaluate(`!document.getElementById('again').hidden`), 'Play again is shown after the end');
  await tab.tapOn('#again');
  const setup = await tab.waitFor(`VorantheWeb.runs === 2 && VorantheWeb.setupShownMs &&
    VorantheWeb.shownMs >= VorantheWeb.scenes.find((s) => s.name === 'SetupScreen').ms + 150`, 20000);
  const setupShown = setup ? await showsFrame(tab, 'SetupScreen', 150) : { ok: false };
  check(setupShown.ok, 'Play again shows the setup screen as the recorder does, without a reload',
    JSON.stringify(setupShown.shown ?? {}));
  await tab.key('6', 'Digit6', 54);
  const intro2 = await tab.waitFor(introStarted, 10000);
  if (intro2 !== null) await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro2 + 2300}`, 10000);
  const captionShown = intro2 !== null ? await showsFrame(tab, 'IntroCaptions', 2300) : { ok: false };
  check(captionShown.ok, 'and then the intro\'s first caption as the recorder does', JSON.stringify(captionShown.shown ?? {}));
  check(tab.errors.length === 0, 'touch and controls: no error or deprecation in the console', tab.errors.join(' | '));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// Without AudioWorklet (as on plain HTTP from another machine) the same ring plays through a
// script processor on the page's thread.
async function fallbackSoundCheck(browser, url) {
  const tab = await Tab.open(browser);
  await tab.send('Page.addScriptToEvaluateOnNewDocument', { source:
    `Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });` });
  await tab.send('Page.navigate', { url });
  await tab.waitFor('VorantheWeb.setupShownMs', 20000);
  await tab.key('6', 'Digit6', 54);
  const intro = await tab.waitFor(introStarted, 10000);
  if (intro !== null) await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + 1500}`, 10000);
  const sound = await tab.evaluate('VorantheWeb.audioReport()');
  check(sound.state === 'running' && !sound.worklet && sound.peak > 0.01,
    'without AudioWorklet the music plays through a script processor', JSON.stringify(sound));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// Tab reaches every control, each showing its focus; the canvas has its name and role, the
// status line is announced.
async function accessibilityChecks(browser, url) {
  const tab = await openAtSetup(browser, url, 'accessibility');
  if (!tab) return;
  const tabKey = { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 };
  const reached = [];
  for (let i = 0; i < 8; ++i) {
    await tab.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...tabKey, nativeVirtualKeyCode: 9 });
    await tab.send('Input.dispatchKeyEvent', { type: 'keyUp', ...tabKey, nativeVirtualKeyCode: 9 });
    const focused = await tab.evaluate(`(() => { const e = document.activeElement;
      return e && e.id ? { id: e.id, outline: getComputedStyle(e).outlineStyle } : null; })()`);
    if (focused && !reached.some((f) => f.id === focused.id)) reached.push(focused);
  }
  const controls = await tab.evaluate(`[...document.querySelectorAll('button')]
    .filter((b) => b.offsetParent !== null && getComputedStyle(b).visibility !== 'hidden' && !b.disabled)
    .map((b) => b.id)`);
  const missing = controls.filter((id) => !reached.some((f) => f.id === id));
  check(missing.length === 0 && reached.every((f) => f.outline !== 'none'),
    'Tab reaches every control, each showing its focus', JSON.stringify(reached) + (missing.length ? ' missing ' + missing : ''));
  const roles = await tab.evaluate(`(() => { const c = document.getElementById('canvas'), s = document.getElementById('status');
    return { role: c.getAttribute('role'), name: c.getAttribute('aria-label'), live: s.getAttribute('aria-live'),
             flashing: !!document.getElementById('flashing').textContent.match(/flashing/) }; })()`);
  check(roles.role === 'img' && !!roles.name && roles.live === 'polite' && roles.flashing,
    'the canvas has a role and a name, the status line is announced, a note tells of flashing pictures',
    JSON.stringify(roles));
  // A phone held sideways, and a large screen.
  const layout = async (width, height, mobile) => {
    await tab.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
    return tab.evaluate(`(() => { const c = document.getElementById('canvas').getBoundingClientRect();
      return { canvasHeight: c.height, height: innerHeight,
               button: parseFloat(getComputedStyle(document.getElementById('pause')).fontSize),
               keys: parseFloat(getComputedStyle(document.getElementById('keys')).fontSize) }; })()`);
  };
  const phone = await layout(844, 390, true);
  check(phone.canvasHeight >= phone.height - 1, 'a phone held sideways gives the screen the whole height',
    JSON.stringify(phone));
  const desk = await layout(960, 800, false);
  const large = await layout(2560, 1440, false);
  check(large.button > desk.button * 1.5 && large.keys > desk.keys * 1.5,
    'on a large screen the controls and the key line grow', JSON.stringify({ desk, large }));
  check(tab.errors.length === 0, 'accessibility: no error in the console', tab.errors.join(' | '));
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// Loading: the progress bar on a slow link; the messages for file:// and for a file that fails.
async function loadingChecks(browser, url, base) {
  let tab = await Tab.open(browser);
  await tab.send('Network.enable');
  await tab.send('Network.setCacheDisabled', { cacheDisabled: true });
  await tab.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 400 * 1024, uploadThroughput: 64 * 1024 });
  await tab.send('Page.navigate', { url });
  const partway = await tab.waitFor(`(() => { const p = document.getElementById('progress-program');
    return !document.getElementById('loading').hidden && p.value > 0 && p.value < p.max &&
      { value: p.value, max: p.max }; })()`, 20000, 50);
  check(!!partway, 'on a slow link the progress bar shows the program arriving', JSON.stringify(partway));
  check(await tab.waitFor('VorantheWeb.firstFrameMs', 60000) !== null &&
    await tab.evaluate(`document.getElementById('loading').hidden`), 'and goes once the first picture is there');
  await browser.send('Target.closeTarget', { targetId: tab.targetId });

  tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url: 'file://' + path.join(webDir, 'index.html') });
  const fileMessage = await tab.waitFor(`!document.getElementById('message').hidden &&
    document.getElementById('message').textContent`, 10000);
  check(/serve-web\.sh/.test(fileMessage || '') && /HTTP/.test(fileMessage || ''),
    'opened from file:// the page says how to serve it', fileMessage || 'no message');
  await browser.send('Target.closeTarget', { targetId: tab.targetId });

  tab = await Tab.open(browser);
  await tab.send('Page.navigate', { url: `${base}/module/missing/index.html` });
  const missing = await tab.waitFor(`!document.getElementById('message').hidden &&
    document.getElementById('message').textContent`, 10000);
  check(/voranthe\.s3m/.test(missing || '') && /404/.test(missing || ''),
    'a file that fails to load is named, with what to do', missing || 'no message');
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
}

// Broken modules, as the native tests build them: the page ends as the recorder does, with the
// kit's message on the text screen and exit code 1 where the kit refuses one, in both modes.
function badModules() {
  const module = fs.readFileSync(path.join(nativeDir, 'voranthe.s3m'));
  const scrmOnly = Buffer.alloc(1084);
  scrmOnly.write('SCRM', 44, 'latin1');
  const modOnly = Buffer.alloc(1084);
  modOnly.write('M.K.', 1080, 'latin1');
  return {
    'scrm-only': scrmOnly,
    'mod-signature-only': modOnly,
    'neither-signature': Buffer.alloc(1084),
    '1083-bytes': module.subarray(0, 1083),
    'cut-after-the-header': module.subarray(0, 4096),
  };
}

// The recorder's final screen and exit code with module as its voranthe.s3m, and the frames'
// fingerprints of the same run.
function nativeRun(module) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voranthe-module-'));
  try {
    fs.writeFileSync(path.join(dir, 'voranthe.s3m'), module);
    const run = spawnSync(path.join(nativeDir, 'voranthe-record'), ['--keys', '6'], { cwd: dir });
    const hashes = spawnSync(path.join(nativeDir, 'voranthe-frame-hashes'), ['6'], { cwd: dir, maxBuffer: 1 << 28 })
      .stdout.toString().trim().split('\n');
    return { code: run.status, screen: run.stdout.toString(), hashes };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function badModuleChecks(browser, base, modules) {
  for (const [name, module] of Object.entries(modules)) {
    const native = nativeRun(module);
    const nativeCode = Number(native.hashes.pop().split(' ')[1]);
    let tab = await Tab.open(browser);
    await tab.send('Page.navigate', { url: `${base}/module/${name}/index.html?record&keys=6` });
    const record = await tab.waitFor('VorantheWeb.record', 60000);
    check(record && record.exitCode === native.code && nativeCode === native.code &&
      record.hashes.join('\n') === native.hashes.join('\n') && tab.errors.length === 0,
      `module ${name}, recorded: exit code ${record?.exitCode} and the frames as the recorder's ` +
      `(exit code ${native.code}, "${native.screen.trim().split('\n')[0]}")`, tab.errors.join(' | '));
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
    // A module that the kit takes plays the whole demo: the recorded run has shown it the same.
    if (native.code === 0) continue;

    tab = await Tab.open(browser);
    await tab.send('Page.navigate', { url: `${base}/module/${name}/index.html` });
    await tab.waitFor('VorantheWeb.setupShownMs', 20000);
    await tab.key('6', 'Digit6', 54);
    const code = await tab.waitFor('VorantheWeb.exitCode !== null && String(VorantheWeb.exitCode)', 20000);
    const printed = await tab.evaluate('VorantheWeb.printed');
    check(code === String(native.code) && printed.trim() === native.screen.trim() && tab.errors.length === 0,
      `module ${name}: the page ends with exit code ${code}, its screen as the recorder's`,
      `"${printed.trim()}"${tab.errors.length ? ', console: ' + tab.errors.join(' | ') : ''}`);
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
  }
}

// Chromium's processes: the root and its descendants' pids (a child is listed under the thread
// that started it, which is not always the process's main thread).
function chromiumPids(rootPid) {
  const pids = [rootPid];
  for (let i = 0; i < pids.length; ++i) {
    try {
      for (const tid of fs.readdirSync(`/proc/${pids[i]}/task`)) {
        const children = fs.readFileSync(`/proc/${pids[i]}/task/${tid}/children`, 'utf8').trim();
        if (children) pids.push(...children.split(/\s+/).map(Number));
      }
    } catch { /* gone */ }
  }
  return pids;
}

// The CPU time (s) of every thread of Chromium's processes by "pid/tid", with what the process is
// (browser, renderer, gpu-process, utility:audio, ...) and the thread's name.
function chromiumThreads(rootPid) {
  const threads = new Map();
  for (const pid of chromiumPids(rootPid)) {
    try {
      // Chromium rewrites its command lines, separating the arguments by spaces.
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const service = /--utility-sub-type=(\w+)/.exec(command);
      const type = /--type=(\S+)/.exec(command);
      const kind = service ? `utility:${service[1]}` : type ? type[1] : 'browser';
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        threads.set(`${pid}/${tid}`, { kind, name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
          cpu: (Number(fields[11]) + Number(fields[12])) / 100 });
      }
    } catch { /* gone */ }
  }
  return threads;
}

// The CPU time (s) between two chromiumThreads, in all and by process kind, and by thread for the
// renderer's main thread ("chromium"), its AudioWorklet thread and its audio output thread.
function cpuBetween(before, after) {
  const split = { all: 0, kinds: {}, threads: {} };
  for (const [key, t] of after) {
    const cpu = t.cpu - (before.get(key)?.cpu ?? 0);
    if (cpu <= 0) continue;
    split.all += cpu;
    split.kinds[t.kind] = (split.kinds[t.kind] || 0) + cpu;
    if (t.kind === 'renderer') split.threads[t.name] = (split.threads[t.name] || 0) + cpu;
  }
  return split;
}

// CPU time (s) of Chromium's processes: its own and its children's.
function chromiumCpuSeconds(rootPid) {
  let total = 0;
  for (const pid of chromiumPids(rootPid)) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / 100;
    } catch { /* gone */ }
  }
  return total;
}

// Proportional set size (MB) of all of Chromium's processes.
function chromiumPssMb(rootPid) {
  let kb = 0;
  for (const pid of chromiumPids(rootPid)) {
    try {
      kb += Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch { /* gone */ }
  }
  return kb / 1024;
}

// One page played in a fresh tab: from the navigation until done() says it is over (or untilMs
// after the navigation), the CPU of Chromium's processes, the peak PSS over the blank tab, the
// bytes of the files that the server of folder sent (after gzip -9; its workers' too) and the first
// picture: the first screenshot whose canvas is mostly lit (ms after the navigation started).
async function playPage(browser, server, folder, { afterFirst = async () => {}, done = null, untilMs = 0 }) {
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const tab = await Tab.open(browser);
  await sleep(1000);
  const blankPss = chromiumPssMb(browser.process.pid);
  const fetched = new Set();
  const fetching = (req) => fetched.add(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  server.on('request', fetching);
  const before = chromiumThreads(browser.process.pid);
  const started = Date.now();
  await tab.send('Page.navigate', { url });
  let firstMs = null;
  while (firstMs === null && Date.now() - started < 20000) {
    const rect = await tab.evaluate(`(() => { const c = document.querySelector('canvas'); if (!c) return null;
      const r = c.getBoundingClientRect(); return r.width > 0 ? { x: r.x, y: r.y, width: r.width, height: r.height } : null; })()`);
    if (rect) {
      const shot = await tab.send('Page.captureScreenshot', { format: 'png', clip: { ...rect, scale: 0.05 } });
      const elapsed = Date.now() - started;
      const { rgb } = decodePng(Buffer.from(shot.data, 'base64'));
      let lit = 0;
      for (let i = 0; i < rgb.length; i += 3) if (Math.max(rgb[i], rgb[i + 1], rgb[i + 2]) > 32) ++lit;
      if (lit * 3 > rgb.length / 2) firstMs = elapsed;
    }
    if (firstMs === null) await sleep(20);
  }
  await afterFirst(tab);
  let peakPss = 0;
  while (Date.now() - started < (untilMs || 200000)) {
    peakPss = Math.max(peakPss, chromiumPssMb(browser.process.pid));
    if (done && await tab.evaluate(done)) break;
    await sleep(1000);
  }
  const wallMs = Date.now() - started;
  const cpu = cpuBetween(before, chromiumThreads(browser.process.pid));
  server.off('request', fetching);
  let bytes = 0;
  for (const name of fetched) {
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (fs.existsSync(file) && fs.statSync(file).isFile()) bytes += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  return { tab, wallMs, cpu, pss: peakPss - blankPss, bytes, firstMs };
}

async function measureWholeDemo(browser, url, server) {
  // The page's files as the server has them, each as it is and after gzip -9.
  const files = fs.readdirSync(webDir).filter((f) => !/\.(gz|br)$/.test(f));
  let raw = 0, gzipped = 0;
  const each = [];
  for (const f of files) {
    const data = fs.readFileSync(path.join(webDir, f));
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gzipped += packed;
    each.push(`${f} ${(packed / 1e6).toFixed(3)}`);
  }
  console.log(`     the page's files: ${(raw / 1e6).toFixed(2)} MB, ${(gzipped / 1e6).toFixed(3)} MB after gzip -9` +
    ` (${each.join(', ')})`);
  check(gzipped <= 0.75e6, 'the page\'s files are at most 0.75 MB after gzip -9', `${(gzipped / 1e6).toFixed(3)} MB`);
  // The first picture, in a fresh tab each time (the files in the browser's cache after the first).
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const tab = await Tab.open(browser);
    await tab.send('Page.navigate', { url });
    firsts.push(Math.round(await tab.waitFor('VorantheWeb.firstFrameMs', 20000)));
    if (i === 4) {
      const marks = await tab.evaluate(`performance.getEntriesByType('mark')
        .map((m) => m.name.replace('voranthe: ', '') + ' ' + Math.round(m.startTime)).join(', ')`);
      console.log(`     the last load's steps (ms after navigation started): ${marks}`);
    }
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
  }
  console.log(`     the first picture ${firsts.join(', ')} ms after navigation started (five loads,` +
    ` load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);

  // The whole demo; with --baseline DIR another build of this page to its end as well, with
  // --compare DIR the page in DIR (the emulator page) for as long: in turns (ours, the others, the
  // others, ours, ...), so that the machine's other work falls on all alike.
  const share = (seconds, ms) => 100 * seconds / (ms / 1000);
  const describe = (run) => {
    const kinds = Object.entries(run.cpu.kinds).sort((a, b) => b[1] - a[1]).filter(([, s]) => share(s, run.wallMs) >= 0.1)
      .map(([k, s]) => `${k} ${share(s, run.wallMs).toFixed(1)}`).join(', ');
    const threads = ['chromium', 'Realtime AudioW', 'AudioOutputDevi'].filter((n) => run.cpu.threads[n])
      .map((n) => `${n === 'chromium' ? 'main' : n} ${share(run.cpu.threads[n], run.wallMs).toFixed(1)}`).join(', ');
    return `${(run.wallMs / 1000).toFixed(1)} s, CPU of Chromium's processes ${share(run.cpu.all, run.wallMs).toFixed(1)} %` +
      ` of one core (${kinds}; the renderer's threads: ${threads}), +${run.pss.toFixed(0)} MB PSS,` +
      ` ${(run.bytes / 1e6).toFixed(3)} MB fetched after gzip -9, first picture ${run.firstMs} ms`;
  };
  // A build of this page (ours, or --baseline's), played to the demo's end.
  const playDemo = async (page) => {
    const run = await playPage(browser, page.server, page.dir, {
      afterFirst: async (tab) => {
        await tab.waitFor('VorantheWeb.setupShownMs || VorantheWeb.firstFrameMs', 20000);
        await tab.key('6', 'Digit6', 54);
      },
      done: 'VorantheWeb.exitCode !== null' });
    run.code = await run.tab.evaluate('VorantheWeb.exitCode');
    run.sound = await run.tab.evaluate('VorantheWeb.audioReport()');
    run.timeline = await run.tab.evaluate(`VorantheWeb.scenes.map((s) => Math.round(s.ms) + ' ' + s.name)
      .concat([Math.round(VorantheWeb.endMs) + ' end']).join(', ')`);
    if (page === ours) {
      check(run.code === 0 && run.tab.errors.length === 0 && run.sound.underruns === 0,
        'the whole demo: exit code 0, no error in the console, no underrun', run.tab.errors.join(' | '));
    }
    return run;
  };
  // Another page, played for as long as our whole demo.
  const playFor = (page) => playPage(browser, page.server, page.dir, { untilMs: ours.runs.length ? ours.runs[0].wallMs : 85000 });
  const ours = { name: 'our page, the whole demo', server, dir: webDir, play: playDemo, runs: [] };
  const others = [];
  for (const [flag, play] of [['--baseline', playDemo], ['--compare', playFor]]) {
    const dir = option(flag, null);
    if (dir) others.push({ name: `${flag} ${dir}`, server: await serve(path.resolve(dir)), dir: path.resolve(dir), play, runs: [] });
  }
  const rounds = others.length ? Number(option('--rounds', '2')) : 1;
  for (let round = 0; round < rounds; ++round) {
    const order = round % 2 === 0 ? [ours, ...others] : [...others].reverse().concat([ours]);
    for (const page of order) {
      const run = await page.play(page);
      await browser.send('Target.closeTarget', { targetId: run.tab.targetId });
      console.log(`     ${page.name}: ${describe(run)}${run.sound ? ', underruns ' + run.sound.underruns : ''}`);
      page.runs.push(run);
    }
  }
  const last = ours.runs[ours.runs.length - 1];
  console.log(`     the program's clock at each scene's start: ${last.timeline}`);
  console.log(`     sound: ${JSON.stringify(last.sound)}`);
  // The medians of the runs, side by side, and their ratio.
  const median = (runs, value) => {
    const values = runs.map(value).sort((a, b) => a - b);
    return values.length % 2 ? values[(values.length - 1) / 2] : (values[values.length / 2 - 1] + values[values.length / 2]) / 2;
  };
  const rows = [['CPU (% of one core)', (r) => share(r.cpu.all, r.wallMs), 1], ['memory (MB PSS)', (r) => r.pss, 0],
    ['bytes (MB after gzip -9)', (r) => r.bytes / 1e6, 3], ['first picture (ms)', (r) => r.firstMs, 0]];
  for (const other of others) {
    other.server.close();
    console.log(`     side by side with ${other.name} (medians of ${rounds} runs each, in one run of the test):` +
      ' ours | theirs | ratio');
    for (const [name, value, digits] of rows) {
      const a = median(ours.runs, value), b = median(other.runs, value);
      console.log(`       ${name}: ${a.toFixed(digits)} | ${b.toFixed(digits)} | ${(a / b).toFixed(2)}`);
    }
  }
}

// ---- The recorder's video in a <video> element ----

// A short 4:2:0 MP4 of the recorder (the web preset's kind of file: H.264 High, AAC, faststart, 60
// frames a second, 16:9 with the picture pillarboxed) plays in the page's browser to its end.
async function videoCheck(browser) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'voranthe-video-'));
  try {
    const record = spawnSync(path.join(nativeDir, 'voranthe-record'),
      ['--from', 'PlasmaScene', '--to', '31', '--video', path.join(dir, 'plasma.mp4'), '--video-size', '640x360',
       '--fps', '60'], { cwd: nativeDir, encoding: 'utf8' });
    check(record.status === 0, 'the recorder writes a short MP4 for the <video> check', record.stderr);
    if (record.status !== 0) return;
    fs.writeFileSync(path.join(dir, 'index.html'),
      '<!doctype html><video id="v" src="plasma.mp4" muted playsinline></video>');
    const server = await serve(dir);
    const tab = await Tab.open(browser);
    try {
      await tab.send('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/index.html` });
      await tab.waitFor("document.getElementById('v') !== null", 10000);
      await tab.evaluate("document.getElementById('v').play().then(() => true, (e) => String(e))");
      const ended = await tab.waitFor("document.getElementById('v').ended", 20000, 100);
      const state = await tab.evaluate(`(() => { const v = document.getElementById('v');
        return { width: v.videoWidth, height: v.videoHeight, error: v.error && v.error.message,
                 time: v.currentTime }; })()`);
      check(ended && !state.error && state.width === 640 && state.height === 360,
        'the recorder\'s 4:2:0 MP4 plays in a <video> element to its end',
        JSON.stringify(state));
    } finally {
      await browser.send('Target.closeTarget', { targetId: tab.targetId });
      server.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  for (const f of ['index.html', 'voranthe.js', 'voranthe.wasm', 'voranthe.s3m']) {
    if (!fs.existsSync(path.join(webDir, f))) {
      console.log(`FAIL no ${path.join(webDir, f)} (scripts/build-web.sh builds it)`);
      return 1;
    }
  }
  const executable = findChromium();
  if (!executable) {
    console.log('browser tests: SKIPPED, no chromium in PATH');
    return 0;
  }
  const server = await serve(webDir, badModules());
  const base = `http://127.0.0.1:${server.address().port}`;
  const url = `${base}/index.html`;
  const browser = new Browser(executable);
  try {
    const version = await Promise.race([browser.send('Browser.getVersion'), browser.exited.then(() => null), sleep(30000)]);
    if (!version) {
      console.log(`browser tests: SKIPPED, Chromium could not start: ${browser.stderr.trim().split('\n').pop() ?? ''}`);
      return 0;
    }
    console.log(`browser tests in ${version.product}`);
    if (runs('live')) {
      const tab = await liveChecks(browser, url);
      check(tab.errors.length === 0, 'no error or deprecation in the console', tab.errors.join(' | '));
      await browser.send('Target.closeTarget', { targetId: tab.targetId });
    }
    if (runs('endings')) for (const ending of endings) await endingCheck(browser, url, ending);
    if (runs('touch')) await touchChecks(browser, url);
    if (runs('access')) await accessibilityChecks(browser, url);
    if (runs('fallback')) await fallbackSoundCheck(browser, url);
    if (runs('loading')) await loadingChecks(browser, url, base);
    if (runs('modules')) await badModuleChecks(browser, base, badModules());
    if (runs('record')) for (const keys of ['6', '1332']) await recordCheck(browser, url, keys);
    if (runs('video')) await videoCheck(browser);
    if (runs('timeline')) await timelineCheck(browser, url);
    if (runs('seek')) await seekChecks(browser, url);
    if (measure) await measureWholeDemo(browser, url, server);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures ? `browser tests: ${failures} FAILED` : 'browser tests: all passed');
  return failures ? 1 : 0;
}

process.exitCode = await main();
