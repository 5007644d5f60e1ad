// The web page in a real browser: Debian's Chromium, headless, driven through the DevTools protocol
// over a pipe (no packages needed). The page loads and shows the setup screen, takes 6, shows the
// intro's first caption as the recorder does, plays sound, stands still with its sound suspended
// while paused (Pause) and goes on from there, ends with exit code 255 on Ctrl+C, Ctrl+Pause on the
// setup screen and Escape in the scenes, logs no error, and its deterministic mode gives the native
// program's frame fingerprints. With --measure it also plays the whole demo and
// reports the page's sizes, its start-up time and the browser's CPU time.
//
// Usage: node tests/web/browser_test.mjs [--web build-web] [--native build] [--measure]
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

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) ++failures;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- A static server for the page ----

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.s3m': 'application/octet-stream' };
function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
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
    } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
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
  console.log(`     the setup screen on the canvas ${Math.round(setup)} ms after navigation started` +
    ` (the page's load event ${Math.round(loaded)} ms)`);
  await sleep(300);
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

  // Pause while the first caption fades in (from about 0.75 s to 1.55 s into the intro, a step
  // every fourth frame): the picture and the sound stand still until Pause is pressed again.
  await tab.waitFor(`performance.now() - VorantheWeb.startMs >= ${intro + 900}`, 10000);
  await tab.pressKey({ key: 'Pause', code: 'Pause', windowsVirtualKeyCode: 19 });
  await tab.waitFor(`VorantheWeb.paused && VorantheWeb.audioReport().state === 'suspended'`, 5000);
  await sleep(100);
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
  check(sound.state === 'running' && sound.peak > 0.01 && sound.analysedPeak > 0.001,
    'the audio context runs and plays the music', JSON.stringify(sound));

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

// CPU time (s) of Chromium's processes: its own and its children's.
function chromiumCpuSeconds(rootPid) {
  const tick = 100;
  let total = 0;
  const pids = [rootPid];
  for (let i = 0; i < pids.length; ++i) {
    try {
      const children = fs.readFileSync(`/proc/${pids[i]}/task/${pids[i]}/children`, 'utf8').trim();
      if (children) pids.push(...children.split(/\s+/).map(Number));
      const fields = fs.readFileSync(`/proc/${pids[i]}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / tick;
    } catch { /* gone */ }
  }
  return total;
}

async function measureWholeDemo(browser, url) {
  const files = ['index.html', 'voranthe-page.js', 'voranthe.css', 'voranthe.js', 'voranthe.wasm', 'voranthe.s3m'];
  let raw = 0, gzipped = 0;
  for (const f of files) {
    const data = fs.readFileSync(path.join(webDir, f));
    raw += data.length;
    gzipped += zlib.gzipSync(data, { level: 9 }).length;
  }
  console.log(`     the page's files: ${(raw / 1e6).toFixed(2)} MB, ${(gzipped / 1e6).toFixed(2)} MB after gzip -9`);
  const tab = await Tab.open(browser);
  const cpuAtStart = chromiumCpuSeconds(browser.process.pid);
  const wallAtStart = Date.now();
  await tab.send('Performance.enable');
  await tab.send('Page.navigate', { url });
  await tab.waitFor('VorantheWeb.firstFrameMs', 20000);
  await tab.key('6', 'Digit6', 54);
  // From here on the page only plays: the test looks in once a second.
  const cpuAtKey = chromiumCpuSeconds(browser.process.pid);
  const wallAtKey = Date.now();
  const code = await tab.waitFor('VorantheWeb.exitCode !== null && String(VorantheWeb.exitCode)', 200000, 1000);
  const wallEnd = Date.now();
  const cpuEnd = chromiumCpuSeconds(browser.process.pid);
  const metrics = Object.fromEntries((await tab.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const share = (cpu, from) => `${(100 * cpu / ((wallEnd - from) / 1000)).toFixed(1)} %`;
  console.log(`     whole demo: exit code ${code}, ${((wallEnd - wallAtStart) / 1000).toFixed(1)} s from navigation;` +
    ` CPU of Chromium's processes: ${(cpuEnd - cpuAtStart).toFixed(2)} s (${share(cpuEnd - cpuAtStart, wallAtStart)}` +
    ` of one core) with the page's loading, ${(cpuEnd - cpuAtKey).toFixed(2)} s (${share(cpuEnd - cpuAtKey, wallAtKey)})` +
    ` from the key 6 on; the page's main thread ran tasks for ${metrics.TaskDuration.toFixed(2)} s` +
    ` (${share(metrics.TaskDuration, wallAtStart)}), scripts ${metrics.ScriptDuration.toFixed(2)} s`);
  const timeline = await tab.evaluate(`VorantheWeb.scenes.map((s) => Math.round(s.ms) + ' ' + s.name)
    .concat([Math.round(VorantheWeb.endMs) + ' end']).join(', ')`);
  console.log(`     the program's clock at each scene's start: ${timeline}`);
  const sound = await tab.evaluate('VorantheWeb.audioReport()');
  console.log(`     sound: ${JSON.stringify(sound)}`);
  check(tab.errors.length === 0, 'the whole demo: no error in the console', tab.errors.join(' | '));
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
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = new Browser(executable);
  try {
    const version = await Promise.race([browser.send('Browser.getVersion'), browser.exited.then(() => null), sleep(30000)]);
    if (!version) {
      console.log(`browser tests: SKIPPED, Chromium could not start: ${browser.stderr.trim().split('\n').pop() ?? ''}`);
      return 0;
    }
    console.log(`browser tests in ${version.product}`);
    const tab = await liveChecks(browser, url);
    check(tab.errors.length === 0, 'no error in the console', tab.errors.join(' | '));
    await browser.send('Target.closeTarget', { targetId: tab.targetId });
    for (const ending of endings) await endingCheck(browser, url, ending);
    for (const keys of ['6', '1332']) await recordCheck(browser, url, keys);
    if (measure) await measureWholeDemo(browser, url);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures ? `browser tests: ${failures} FAILED` : 'browser tests: all passed');
  return failures ? 1 : 0;
}

process.exitCode = await main();
