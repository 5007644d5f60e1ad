// The page's half of the web host: the canvas, full screen, the keys, Web Audio, and the
// deterministic mode's report. The program (voranthe.js) calls VorantheWeb; nothing here calls it.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const context2d = canvas.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);
  const recording = params.has('record');

  // ---- Keys ----

  // PC scan codes by KeyboardEvent.code: letters, digits, punctuation, the control keys, the
  // function and cursor keys, the keypad (as the window's host maps them).
  const scanCodes = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
    Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A,
    BracketRight: 0x1B, Enter: 0x1C, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22,
    KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29,
    Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31,
    KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, NumpadMultiply: 0x37, Space: 0x39,
    CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41,
    F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
    Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52,
    NumpadDecimal: 0x53, IntlBackslash: 0x56, F11: 0x85, F12: 0x86, NumpadEnter: 0x1C,
    NumpadDivide: 0x35, Insert: 0x52, Home: 0x47, PageUp: 0x49, Delete: 0x53, End: 0x4F,
    PageDown: 0x51, ArrowRight: 0x4D, ArrowLeft: 0x4B, ArrowDown: 0x50, ArrowUp: 0x48,
  };
  // The keys that give no character, only their scan code.
  const withoutCharacter = new Set(['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
    'F11', 'F12', 'Insert', 'Delete', 'Home', 'End', 'PageUp', 'PageDown', 'ArrowRight',
    'ArrowLeft', 'ArrowDown', 'ArrowUp']);
  // The keys the browser keeps for itself as well (reload, its own full screen, its tools).
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  // Key presses on their way to the program, packed as the host's DecodePageKey reads them.
  const keys = [];
  const CTRL_BREAK = 1 << 25;
  const UNICODE = 1 << 24;
  const packed = (character, scan) => (character << 8) | scan;

  // The PC key that a key of the page is, or null for none.
  function pcKey(e) {
    const scan = scanCodes[e.code] || 0;
    const ctrl = e.ctrlKey && !e.getModifierState('AltGraph');
    if (e.code === 'Pause') return CTRL_BREAK;
    const keypadCursor = /^Numpad[0-9]$|^NumpadDecimal$/.test(e.code) && !e.getModifierState('NumLock');
    if (withoutCharacter.has(e.code) || keypadCursor) return packed(0, scan);
    switch (e.key) {
      case 'Enter': return packed(13, scan);
      case 'Escape': return packed(27, scan);
      case 'Backspace': return packed(8, scan);
      case 'Tab': return packed(e.shiftKey ? 0 : 9, scan);
      default: break;
    }
    if (scan && (ctrl || e.altKey)) {
      if (/^Key[A-Z]$/.test(e.code)) {
        // Ctrl gives the letter's control code, Alt the letter's scan code alone.
        return packed(e.altKey ? 0 : e.code.charCodeAt(3) - 64, scan);
      }
      if (e.altKey && /^Digit[0-9]$/.test(e.code)) {
        const digit = e.code.charCodeAt(5) - 48;
        return packed(0, 0x78 + (digit === 0 ? 9 : digit - 1));
      }
    }
    // Any other key types the character it gives.
    const character = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    return character > 0 && character <= 0xFFFF ? UNICODE | packed(character, scan) : null;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }

  // ---- The page's own keys: Pause, and the wish to end ----

  let pauseOver = null;  // resolves the program's wait in a pause

  function togglePause() {
    if (recording || VorantheWeb.exitCode !== null) return;
    VorantheWeb.paused = !VorantheWeb.paused;
    if (VorantheWeb.paused) {
      if (audio.context) audio.context.suspend().catch(() => {});
      status.textContent = 'Paused (Pause goes on)';
    } else {
      if (audio.context) audio.context.resume().catch(() => {});
      status.textContent = '';
      if (pauseOver) pauseOver();
    }
  }

  function requestEnd() {
    if (recording || VorantheWeb.exitCode !== null) return;
    VorantheWeb.endRequested = true;
    if (pauseOver) pauseOver();
  }

  window.addEventListener('keydown', (e) => {
    startAudio();
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    const ctrl = e.ctrlKey && !e.getModifierState('AltGraph');
    // Pause alone (Ctrl+Pause is the PC's Ctrl+Break, for the program).
    if (e.code === 'Pause' && !e.ctrlKey) {
      e.preventDefault();
      if (!e.repeat) togglePause();
      return;
    }
    if (ctrl && e.code === 'KeyC') {
      e.preventDefault();
      if (!e.repeat) requestEnd();
      return;
    }
    // Once the scenes run, Escape ends the program and F12 is the browser's alone; on the setup
    // screen they are keys like any other, which the screen reads.
    if (VorantheWeb.scenesRunning && e.code === 'Escape') {
      e.preventDefault();
      if (!e.repeat) requestEnd();
      return;
    }
    if (VorantheWeb.scenesRunning && e.code === 'F12') return;
    const key = pcKey(e);
    if (key === null) return;
    if (!browserKeys.has(e.code)) e.preventDefault();
    keys.push(key);
  });
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    startAudio();
    e.currentTarget.blur();
    toggleFullScreen();
  });

  // ---- Sound ----

  // The card's stream as the program hands it, turned into floating point, in a ring that
  // the output reads at the card's rate, taking samples in between for the output's rate.
  const audio = {
    context: null, node: null, analyser: null,
    rate: 0, channels: 2, open: false,
    ring: [new Float32Array(0), new Float32Array(0)],
    written: 0,     // sample frames put into the ring so far
    read: 0,        // where the output reads (fractional sample frames)
    peak: 0,        // the loudest sample played since the last report
    underruns: 0,   // output buffers that found the ring short
  };
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  // How much the ring keeps before it drops its oldest (seconds).
  const RING_SECONDS = 0.5;

  function startAudio() {
    if (!AudioContextClass || recording) return;
    if (!audio.context) {
      audio.context = new AudioContextClass();
      audio.node = audio.context.createScriptProcessor(2048, 0, 2);
      audio.node.onaudioprocess = playRing;
      audio.analyser = audio.context.createAnalyser();
      audio.analyser.fftSize = 2048;
      audio.node.connect(audio.analyser);
      audio.analyser.connect(audio.context.destination);
    }
    // A pause keeps the sound suspended whatever key is pressed meanwhile.
    if (audio.context.state !== 'running' && !VorantheWeb.paused) audio.context.resume().catch(() => {});
  }

  function playRing(event) {
    const out = event.outputBuffer;
    const left = out.getChannelData(0);
    const right = out.getChannelData(1);
    if (!audio.open) {
      left.fill(0);
      right.fill(0);
      return;
    }
    const size = audio.ring[0].length;
    const step = audio.rate / out.sampleRate;
    let peak = audio.peak;
    let short = false;
    for (let i = 0; i < left.length; ++i) {
      const whole = Math.floor(audio.read);
      if (whole + 1 >= audio.written) {
        left[i] = right[i] = 0;
        short = true;
        continue;
      }
      const t = audio.read - whole;
      const a = whole % size;
      const b = (whole + 1) % size;
      const l = audio.ring[0][a] + (audio.ring[0][b] - audio.ring[0][a]) * t;
      const r = audio.ring[1][a] + (audio.ring[1][b] - audio.ring[1][a]) * t;
      left[i] = l;
      right[i] = r;
      peak = Math.max(peak, Math.abs(l), Math.abs(r));
      audio.read += step;
    }
    if (short) ++audio.underruns;
    audio.peak = peak;
  }

  // ---- The program's half ----

  window.VorantheWeb = {
    audioAvailable: () => !!AudioContextClass && !recording,

    audioOpen(rate, channels) {
      audio.rate = rate;
      audio.channels = channels;
      const size = Math.ceil(rate * RING_SECONDS) + 1;
      audio.ring = [new Float32Array(size), new Float32Array(size)];
      audio.written = 0;
      audio.read = 0;
      audio.open = true;
    },

    audioPush(heap, at, frames, channels, bits) {
      const size = audio.ring[0].length;
      const [l, r] = audio.ring;
      const bytes = bits / 8;
      for (let i = 0; i < frames; ++i) {
        let first;
        let second;
        if (bytes === 1) {
          first = (heap[at] - 128) / 128;
          second = channels > 1 ? (heap[at + 1] - 128) / 128 : first;
        } else {
          first = (((heap[at] | (heap[at + 1] << 8)) << 16) >> 16) / 32768;
          second = channels > 1 ? (((heap[at + 2] | (heap[at + 3] << 8)) << 16) >> 16) / 32768 : first;
        }
        at += bytes * channels;
        const w = (audio.written + i) % size;
        l[w] = first;
        r[w] = second;
      }
      audio.written += frames;
      // A ring that the output has not kept up with drops its oldest samples.
      if (audio.written - audio.read > size - 2) audio.read = audio.written - Math.floor(size / 2);
    },

    audioClose() { audio.open = false; },

    nextKey: () => (keys.length ? keys.shift() : -1),
    hasKey: () => keys.length > 0,

    // Pause was pressed (and not again); the user asked to end (Ctrl+C, Escape once the scenes
    // run); the setup screen is over (the program says so).
    paused: false,
    endRequested: false,
    scenesRunning: false,

    // The program's wait in a pause: resolves with the milliseconds it lasted when Pause is
    // pressed again or the program is to end. The page's clock at program start moves on by as
    // much, as the program's clock leaves the pause out.
    whilePaused() {
      return new Promise((resolve) => {
        const from = performance.now();
        const over = () => {
          pauseOver = null;
          const ms = performance.now() - from;
          VorantheWeb.startMs += ms;
          resolve(ms);
        };
        if (!VorantheWeb.paused || VorantheWeb.endRequested) over();
        else pauseOver = over;
      });
    },

    // The picture the program displayed at ms on its clock.
    present(heap, at, width, height, ms) {
      VorantheWeb.shownMs = ms;
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      const pixels = new Uint8ClampedArray(heap.buffer, at, width * height * 4);
      context2d.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (!VorantheWeb.setupShownMs && VorantheWeb.scenes.some((scene) => scene.name === 'SetupScreen')) {
        VorantheWeb.setupShownMs = performance.now();
      }
      if (!VorantheWeb.firstFrameMs) {
        VorantheWeb.firstFrameMs = performance.now();
        if (!VorantheWeb.paused) status.textContent = '';
      }
    },

    // The procedures in the order they started, with the program's clock (ms) at each start.
    sceneStarted(name, ms) {
      VorantheWeb.scenes.push({ name, ms });
    },
    scenes: [],

    programEnded(code) {
      VorantheWeb.endMs = performance.now() - VorantheWeb.startMs;
      VorantheWeb.exitCode = code;
      VorantheWeb.paused = false;
      status.textContent = 'The demo has ended (exit code ' + code + ').';
    },

    // ---- The deterministic mode (?record, &keys=...) ----

    recordKeys: () => (recording ? (params.get('keys') || '6') : null),

    recordDone(text, code) {
      const lines = text.split('\n').filter((line) => line.length > 0);
      VorantheWeb.record = { exitCode: code, hashes: lines };
      console.log('voranthe: recorded run: ' + lines.length + ' frames, exit code ' + code);
      status.textContent = 'Recorded run: ' + lines.length + ' frames, exit code ' + code + '.';
    },

    // What the sound output has played: the context's state, and the loudest sample since the
    // last call, from the output's own buffers and from the analyser behind it.
    audioReport() {
      let analysed = 0;
      if (audio.analyser) {
        const data = new Float32Array(audio.analyser.fftSize);
        audio.analyser.getFloatTimeDomainData(data);
        for (const v of data) analysed = Math.max(analysed, Math.abs(v));
      }
      const report = {
        state: audio.context ? audio.context.state : 'none',
        sampleRate: audio.context ? audio.context.sampleRate : 0,
        streamRate: audio.rate,
        peak: audio.peak,
        analysedPeak: analysed,
        underruns: audio.underruns,
      };
      audio.peak = 0;
      return report;
    },

    // The page's clock (performance.now(), ms) when the program's clock started.
    startMs: 0,
    // When the page showed its first frame, and the first of the setup screen (performance.now()).
    firstFrameMs: 0,
    setupShownMs: 0,
    // The program's clock (ms) at the picture on the canvas.
    shownMs: 0,
    endMs: 0,
    exitCode: null,
    record: null,
  };

  // ---- Loading the program ----

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The music module is read from the current folder, as on the DOS prompt.
    preRun: [() => {
      Module.addRunDependency('voranthe.s3m');
      fetch('voranthe.s3m')
        .then((r) => {
          if (!r.ok) throw new Error('voranthe.s3m: HTTP ' + r.status);
          return r.arrayBuffer();
        })
        .then((data) => Module.FS.writeFile('voranthe.s3m', new Uint8Array(data)))
        .catch((e) => console.warn('voranthe: ' + e.message))
        .finally(() => Module.removeRunDependency('voranthe.s3m'));
    }],
  };
}());
