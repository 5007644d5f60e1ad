// The page's half of the web host: the canvas, full screen, the keys, Web Audio, and the
// deterministic mode's report. The program (voranthe.js) calls VorantheWeb; nothing here calls it.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  // Opaque, and drawn outside the page's compositing where the browser can (desynchronized): each
  // picture then reaches the screen without a pass of the renderer's compositor, which took some
  // 4 % of one core over the demo. A picture may tear as a VGA's does; the pixels are the same.
  const context2d = canvas.getContext('2d', { alpha: false, desynchronized: true });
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
  // The seeks asked for ("next", "previous" or a scene's name), on their way to the program.
  const seeks = [];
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
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }

  // ---- Pause, the hidden tab, and the wish to end ----

  let pauseOver = null;  // resolves the program's wait in a pause
  let userPaused = false;  // the viewer paused (Pause, P, space, the pause control)
  let hidden = document.hidden;  // the tab is hidden: the demo pauses until it is shown again

  const running = () => !recording && program !== null && VorantheWeb.exitCode === null;

  // The program stands still while the viewer has paused it or the tab is hidden.
  function applyPause() {
    const paused = running() && (userPaused || hidden);
    VorantheWeb.paused = paused;
    pauseButton.textContent = userPaused ? 'Go on' : 'Pause';
    pauseButton.setAttribute('aria-pressed', String(userPaused));
    if (paused) {
      if (audio.context) audio.context.suspend().catch(() => {});
    } else {
      if (audio.context && audio.started) audio.context.resume().catch(() => {});
      if (pauseOver) pauseOver();
    }
    if (running() && VorantheWeb.firstFrameMs) {
      status.textContent = userPaused ? 'Paused (Pause, P or space goes on)' : hidden ? 'Paused while hidden' : '';
    }
  }

  function togglePause() {
    if (!running()) return;
    userPaused = !userPaused;
    applyPause();
  }

  document.addEventListener('visibilitychange', () => {
    hidden = document.hidden;
    applyPause();
  });

  function requestEnd() {
    if (!running()) return;
    VorantheWeb.endRequested = true;
    if (pauseOver) pauseOver();
  }

  // A key of the program's, queued as the host reads it (see DecodePageKey and MenuKeyAt).
  const TAP = 1 << 26;
  function typeDigit(digit) {
    keys.push(packed(digit.charCodeAt(0), scanCodes['Digit' + digit]));
  }

  // Buttons take Enter and space themselves; everything else still goes to the program.
  const isControl = (target) => target instanceof HTMLElement && target.matches('button, a, input');

  window.addEventListener('keydown', (e) => {
    startAudio();
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    // Tab moves between the page's controls; the program has no use for it.
    if (e.key === 'Tab') return;
    if (isControl(e.target) && (e.key === 'Enter' || e.key === ' ')) return;
    if (!running()) return;
    const ctrl = e.ctrlKey && !e.getModifierState('AltGraph');
    // Pause alone (Ctrl+Pause is the PC's Ctrl+Break, for the program); once the scenes run,
    // P and the space bar too (the setup screen keeps every key for itself).
    const pauseKey = (e.code === 'Pause' && !e.ctrlKey) ||
      (VorantheWeb.scenesRunning && !ctrl && !e.altKey && (e.code === 'KeyP' || e.code === 'Space'));
    if (pauseKey) {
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
    // Once the scenes run, Page Down / Page Up go to the next / previous scene, Home to the first.
    const seekKeys = { PageDown: 'next', PageUp: 'previous', Home: 'IntroCaptions' };
    if (VorantheWeb.scenesRunning && seekKeys[e.code] && !ctrl && !e.altKey) {
      e.preventDefault();
      if (!e.repeat) seeks.push(seekKeys[e.code]);
      return;
    }
    const key = pcKey(e);
    if (key === null) return;
    if (!browserKeys.has(e.code)) e.preventDefault();
    keys.push(key);
  });

  // A tap or click on the setup screen's text: the line's numbered choice, as its digit.
  canvas.addEventListener('click', (e) => {
    startAudio();
    if (!running() || VorantheWeb.scenesRunning || canvas.width !== 720) return;
    const r = canvas.getBoundingClientRect();
    const row = Math.floor((e.clientY - r.top) / r.height * 25);
    const column = Math.floor((e.clientX - r.left) / r.width * 80);
    if (row >= 0 && row < 25 && column >= 0 && column < 80) keys.push(TAP | (row << 8) | column);
  });

  const button = (id, action) => {
    const b = document.getElementById(id);
    b.addEventListener('click', () => {
      startAudio();
      action();
    });
    return b;
  };
  const startButton = button('start', () => {
    typeDigit('6');
    startButton.hidden = true;
  });
  const pauseButton = button('pause', togglePause);
  button('fullscreen', toggleFullScreen);
  const endButton = button('end', requestEnd);
  const againButton = button('again', () => playAgain());
  const chapters = document.getElementById('chapters');
  const motion = document.getElementById('motion');
  const reducedMotion = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)');
  if (reducedMotion && reducedMotion.matches) {
    motion.hidden = false;
    startButton.setAttribute('aria-describedby', 'flashing motion');
  } else {
    startButton.setAttribute('aria-describedby', 'flashing');
  }

  // ---- Sound ----

  // The card's stream, turned into floating point on its way to the audio thread's ring
  // (voranthe-audio.js), which plays it at the card's rate.
  const audio = {
    context: null, analyser: null,
    node: null,       // the AudioWorklet's node, or
    ring: null,       // without AudioWorklet, the ring that a script processor plays
    started: false,   // the context has been resumed by a gesture of the viewer's
    rate: 0,
    waiting: [],      // messages for the audio thread before its processor is there
    batch: null,      // the stream's sample frames not yet sent, left and right in turn, and how many
    batched: 0,
    batchMs: 0,       // the program's clock (ms) at the batch's first sample frame
    peak: 0,          // the loudest sample played since the last report
    underruns: 0,     // output buffers that found the ring short
  };
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;

  // The program hands the stream over in small pieces (one per wait, about 80 a second); they go
  // to the audio thread in batches of at most this many sample frames (46 ms at 44.1 kHz), each
  // stamped with its time, as each message costs both threads. The audio thread reads ahead of
  // what is heard by the output's latency and a buffer (some 95 ms here: the output is asked for
  // steady playback rather than the least latency, and then wakes half as often). So a batch goes
  // once its first sample frame is to be heard within that and SEND_MARGIN_MS, reaching the audio
  // thread well before it is read, and the run computes LEAD_MARGIN_MS further ahead still (about
  // 25 batches a second).
  const BATCH_FRAMES = 2048;
  const SEND_MARGIN_MS = 50;
  const LEAD_MARGIN_MS = 30;
  // How far ahead of what is heard the audio thread may read (ms): the output's latency and one
  // buffer of the output (its base latency), as it renders a buffer's worth at once. Until the
  // browser knows the latency (it tells once the output runs), as much as an output asked for
  // steady playback may take.
  const UNKNOWN_LATENCY_MS = 120;
  function outputLatencyMs() {
    const context = audio.context;
    return context && context.outputLatency ? 1000 * (context.outputLatency + context.baseLatency) :
      UNKNOWN_LATENCY_MS;
  }
  // Without AudioWorklet, the script processor's buffer (sample frames): it asks for each buffer
  // one buffer ahead, so a larger one reads beyond what the run's lead has computed.
  const SCRIPT_BUFFER_FRAMES = 512;
  audio.batch = new Float32Array(2 * BATCH_FRAMES);
  audio.batched = 0;
  // The batch goes as a copy of its own, handed over (transferred) with the message.
  function sendBatch() {
    if (audio.batched === 0) return;
    // Before the viewer's first gesture there is no output: the stream is not kept for it.
    if (!audio.context) {
      audio.batched = 0;
      return;
    }
    updateSoundLead();
    const samples = audio.batch.slice(0, 2 * audio.batched);
    post({ samples, when: contextTimeOf(audio.batchMs) }, [samples.buffer]);
    audio.batched = 0;
  }

  // How far ahead the program is to compute the sound, for the output as it is now.
  function updateSoundLead() {
    VorantheWeb.soundLeadMs = outputLatencyMs() + SEND_MARGIN_MS + LEAD_MARGIN_MS;
  }

  // The audio context's time (s) at which the sound of the program's clock at ms is to be heard:
  // the program's clock is the page's since startMs, the pauses left out (as the context's clock
  // stands still in them too). Undefined until the output has played its first buffer: before
  // that its clock says nothing of the page's, and the sound plays on from where it is.
  function contextTimeOf(ms) {
    const context = audio.context;
    if (!context) return 0;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp) {
      return stamp.performanceTime > 0 ?
        stamp.contextTime + (ms + VorantheWeb.startMs - stamp.performanceTime) / 1000 : undefined;
    }
    return context.currentTime + (ms + VorantheWeb.startMs - performance.now()) / 1000 -
      (context.outputLatency || context.baseLatency || 0);
  }

  function post(message, transfer) {
    if (audio.node) audio.node.port.postMessage(message, transfer || []);
    else if (audio.ring) audio.ring.take(message);
    else audio.waiting.push([message, transfer]);
  }

  // The output, once it is there: the messages that waited for it, then the analyser behind it.
  function outputReady(node) {
    audio.analyser = audio.context.createAnalyser();
    audio.analyser.fftSize = 2048;
    node.connect(audio.analyser);
    audio.analyser.connect(audio.context.destination);
    for (const [message, transfer] of audio.waiting) post(message, transfer);
    audio.waiting = [];
  }
  const reported = (report) => {
    audio.peak = Math.max(audio.peak, report.peak);
    audio.underruns = report.underruns;
  };

  function startAudio() {
    if (!AudioContextClass || recording) return;
    if (!audio.context) {
      audio.context = new AudioContextClass({ latencyHint: 'playback' });
      if (audio.context.audioWorklet) {
        audio.context.audioWorklet.addModule('voranthe-audio.js').then(() => {
          audio.node = new AudioWorkletNode(audio.context, 'voranthe-stream', { outputChannelCount: [2] });
          audio.node.port.onmessage = (e) => reported(e.data);
          outputReady(audio.node);
        }).catch((e) => console.warn('voranthe: no sound: ' + e.message));
      } else {
        // No AudioWorklet (no secure context): the same ring on the page's thread.
        const script = document.createElement('script');
        script.src = 'voranthe-audio.js';
        script.onload = () => {
          audio.ring = new window.VorantheRing(reported);
          const node = audio.context.createScriptProcessor(SCRIPT_BUFFER_FRAMES, 0, 2);
          node.onaudioprocess = (e) => audio.ring.fill(e.outputBuffer.getChannelData(0),
            e.outputBuffer.getChannelData(1), audio.context.sampleRate, e.playbackTime);
          outputReady(node);
        };
        document.head.appendChild(script);
      }
    }
    audio.started = true;
    updateSoundLead();
    // A pause keeps the sound suspended whatever key is pressed meanwhile.
    if (audio.context.state !== 'running' && !VorantheWeb.paused) audio.context.resume().catch(() => {});
  }

  // ---- The program's half ----

  window.VorantheWeb = {
    audioAvailable: () => !!AudioContextClass && !recording,
    // How far ahead of its time the program computes the sound (ms; the output's latency and the
    // margins above, once the output is there).
    soundLeadMs: 0,

    audioOpen(rate, channels) {
      audio.rate = rate;
      audio.batched = 0;
      post({ open: true, rate, channels });
    },

    // The stream's next sample frames, the first of them to be heard at ms on the program's clock.
    audioPush(heap, at, frames, channels, bits, ms) {
      // The card's samples where they lie in the program's memory: unsigned 8-bit or signed 16-bit
      // (little-endian, as the page's typed arrays read them).
      const count = frames * channels;
      const samples = bits === 8 ? heap.subarray(at, at + count)
        : new Int16Array(at % 2 ? heap.slice(at, at + 2 * count).buffer : heap.buffer, at % 2 ? 0 : at, count);
      const zero = bits === 8 ? 128 : 0;
      const scale = bits === 8 ? 1 / 128 : 1 / 32768;
      const second = channels > 1 ? 1 : 0;  // where the right channel's sample lies in a frame
      const batch = audio.batch;
      // A piece that does not follow on from the batch (the run has sought elsewhere) is of
      // another time: what waits in the batch is of the time before and is not played.
      if (audio.batched > 0 && Math.abs(audio.batchMs + audio.batched * 1000 / audio.rate - ms) > 1) audio.batched = 0;
      for (let i = 0, s = 0; i < frames; ++i, s += channels) {
        if (audio.batched === 0) audio.batchMs = ms + i * 1000 / audio.rate;
        batch[2 * audio.batched] = (samples[s] - zero) * scale;
        batch[2 * audio.batched + 1] = (samples[s + second] - zero) * scale;
        if (++audio.batched === BATCH_FRAMES) sendBatch();
      }
      // Without AudioWorklet the ring is on this thread, and each piece goes at once.
      const aheadMs = audio.batchMs - (performance.now() - VorantheWeb.startMs);
      if (audio.batched > 0 && (!audio.node || aheadMs < outputLatencyMs() + SEND_MARGIN_MS)) sendBatch();
    },

    audioClose() {
      sendBatch();
      post({ close: true });
    },

    nextKey: () => (keys.length ? keys.shift() : -1),
    // The texts the program asks the page for (by name), or null.
    pageText(what) {
      switch (what) {
        case 'record-keys': return recording ? (params.get('keys') || '6') : null;
        case 'keys': return params.get('keys');
        case 'scene': return new URLSearchParams(location.hash.slice(1)).get('scene');
        case 'time': return params.get('time');
        case 'frame-log': return params.has('frame-log') ? '' : null;
        case 'seek': return seeks.length ? seeks.shift() : null;
        default: return null;
      }
    },

    // The chapters under the canvas: a button per scene of the timeline (the intro first); the
    // one that runs is marked. They are shown, and seek, once the scenes run.
    setChapters(text) {
      const names = ['IntroCaptions', ...text.split('\n').filter((name) => name.length > 0)];
      if (chapters.childElementCount === names.length) return;
      chapters.textContent = '';
      names.forEach((name, i) => {
        const chapter = document.createElement('button');
        chapter.type = 'button';
        chapter.id = 'chapter-' + (i + 1);
        chapter.dataset.scene = name;
        chapter.textContent = String(i + 1);
        chapter.title = name.replace(/Scene$/, '').replace(/([a-z])([A-Z])/g, '$1 $2');
        chapter.setAttribute('aria-label', 'Chapter ' + (i + 1) + ': ' + chapter.title);
        chapter.addEventListener('click', () => {
          if (running() && VorantheWeb.scenesRunning) seeks.push(name);
        });
        chapters.appendChild(chapter);
      });
    },
    hasKey: () => keys.length > 0,

    // The program stands still (the viewer paused, or the tab is hidden); the user asked to end
    // (Ctrl+C, Escape once the scenes run, the end control); the setup screen is over (the
    // program says so).
    paused: false,
    endRequested: false,
    scenesRunning: false,

    // The program's wait in a pause: resolves with the milliseconds it lasted when the pause is
    // over or the program is to end. The page's clock at program start moves on by as much, as
    // the program's clock leaves the pause out.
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
        if (!VorantheWeb.scenesRunning) startButton.hidden = false;
      }
      // The Start control goes with the setup screen, however it was left.
      if (VorantheWeb.scenesRunning && !startButton.hidden) startButton.hidden = true;
      // The chapters come with the scenes (seeking starts from there).
      const chaptersShown = VorantheWeb.scenesRunning && VorantheWeb.exitCode === null;
      if (chapters.hidden === chaptersShown) chapters.hidden = !chaptersShown;
      if (!VorantheWeb.firstFrameMs) {
        VorantheWeb.firstFrameMs = performance.now();
        performance.mark('voranthe: first picture');
        loading.hidden = true;
        if (!VorantheWeb.paused) status.textContent = '';
      }
    },

    // The procedures in the order they started, with the program's clock (ms) at each start.
    sceneStarted(name, ms) {
      VorantheWeb.scenes.push({ name, ms });
      const all = [...chapters.children];
      if (all.some((chapter) => chapter.dataset.scene === name)) {
        for (const chapter of all) {
          if (chapter.dataset.scene === name) chapter.setAttribute('aria-current', 'true');
          else chapter.removeAttribute('aria-current');
        }
      }
    },
    scenes: [],
    // The frame log of the run: a line per displayed frame and per scene start, as the window's
    // --frame-log writes them.
    frames: [],

    programEnded(code) {
      VorantheWeb.endMs = performance.now() - VorantheWeb.startMs;
      VorantheWeb.exitCode = code;
      userPaused = false;
      applyPause();
      startButton.hidden = true;
      pauseButton.disabled = true;
      endButton.disabled = true;
      againButton.hidden = false;
      chapters.hidden = true;
      status.textContent = 'The demo has ended (exit code ' + code + ').';
    },

    // ---- The deterministic mode (?record, &keys=...) ----


    recordDone(text, code) {
      const lines = text.split('\n').filter((line) => line.length > 0);
      VorantheWeb.record = { exitCode: code, hashes: lines };
      console.log('voranthe: recorded run: ' + lines.length + ' frames, exit code ' + code);
      status.textContent = 'Recorded run: ' + lines.length + ' frames, exit code ' + code + '.';
    },

    // What the sound output has played: the context's state, and the loudest sample since the
    // last call, from the audio thread's reports and from the analyser behind it.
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
        worklet: !!audio.node,
        peak: audio.peak,
        analysedPeak: analysed,
        underruns: audio.underruns,
      };
      audio.peak = 0;
      return report;
    },

    // What the program printed on its way out (the text screen as it left it).
    printed: '',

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
    // The runs started in this page (Play again starts another).
    runs: 0,
  };

  // ---- Loading the program and the music ----

  const loading = document.getElementById('loading');
  const message = document.getElementById('message');
  const progress = { program: document.getElementById('progress-program'),
    music: document.getElementById('progress-music') };
  // The sizes of the downloads, written in when the page is built (for the progress bars when
  // the server sends them compressed, as then the browser does not tell their size).
  const downloadSizes = {};  // @sizes

  function fail(text) {
    loading.hidden = true;
    message.hidden = false;
    message.textContent = text;
    status.textContent = 'The page could not start.';
  }

  // The file's bytes, the bar showing how many of the bar's files' bytes have arrived.
  const received = { program: {}, music: {} };
  async function download(name, bar) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new Error(`${name} could not be loaded (${e.message}). Check the connection and reload the page.`);
    }
    if (!response.ok) {
      throw new Error(`${name} could not be loaded (HTTP ${response.status}). It belongs in the page's folder ` +
        'beside index.html (scripts/build-web.sh builds it); reload the page once it is there.');
    }
    const encoded = response.headers.get('Content-Encoding');
    const length = Number(response.headers.get('Content-Length')) || 0;
    const size = downloadSizes[name] || (encoded ? 0 : length);
    const parts = [];
    let got = 0;
    const update = () => {
      received[bar][name] = { got, size };
      const all = Object.values(received[bar]);
      const total = all.reduce((sum, f) => sum + Math.max(f.size, f.got), 0);
      progress[bar].max = total || 1;
      progress[bar].value = all.reduce((sum, f) => sum + f.got, 0);
    };
    update();
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      update();
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  let program = null;       // the program's compiled code and its glue, once loaded

  // One run of the program: a fresh instance of it, the music in its current folder, as on the
  // DOS prompt.
  function run() {
    ++VorantheWeb.runs;
    Object.assign(VorantheWeb, { paused: false, endRequested: false, scenesRunning: false, scenes: [], frames: [],
      startMs: 0, firstFrameMs: 0, setupShownMs: 0, shownMs: 0, endMs: 0, exitCode: null, printed: '' });
    keys.length = 0;
    userPaused = false;
    pauseButton.disabled = recording;
    endButton.disabled = recording;
    againButton.hidden = true;
    chapters.hidden = true;
    const config = {
      canvas,
      print: (text) => {
        VorantheWeb.printed += text + '\n';
        console.log(text);
      },
      printErr: (text) => console.warn(text),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(program.wasm, imports).then((instance) => done(instance))
          .catch((e) => fail('The program could not start: ' + e.message));
        return {};
      },
      // The files in the program's current folder: the music (the program has no other).
      files: { 'voranthe.s3m': program.music },
    };
    performance.mark('voranthe: instance');
    program.factory(config);
    applyPause();
  }

  function playAgain() {
    if (!program || VorantheWeb.exitCode === null) return;
    run();
    startButton.focus();
  }

  async function load() {
    if (location.protocol === 'file:') {
      fail('This page cannot run from a file: the browser does not let it load its program from ' +
        'the disk. Serve its folder over HTTP, for example with scripts/serve-web.sh, and open ' +
        'http://localhost:8080/ instead.');
      return;
    }
    try {
      const [glue, wasm, music] = await Promise.all([download('voranthe.js', 'program'),
        download('voranthe.wasm', 'program'), download('voranthe.s3m', 'music')]);
      performance.mark('voranthe: downloaded');
      const compiled = await WebAssembly.compile(wasm);
      performance.mark('voranthe: compiled');
      // The glue defines the program's factory, VorantheProgram, as a script would.
      const script = document.createElement('script');
      script.textContent = new TextDecoder().decode(glue);
      document.head.appendChild(script);
      if (typeof window.VorantheProgram !== 'function') throw new Error('voranthe.js is not the program\'s glue.');
      program = { factory: window.VorantheProgram, wasm: compiled, music };
    } catch (e) {
      fail(e.message);
      return;
    }
    run();
  }
  load();
}());
