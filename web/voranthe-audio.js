// The page's sound output, on the browser's audio thread: the card's stream as the program hands it
// (in floating point), kept in a ring and played at the card's rate, taking samples in between
// (linearly) for the output's rate, each piece at the time its stamp says. It tells the page what
// it played a few times a second. Where the browser has no AudioWorklet (a page on plain HTTP from
// another machine), the page loads this file as a script and plays the same ring through a script
// processor on its own thread.
'use strict';

// How much the ring keeps before it drops its oldest (seconds of the card's stream).
const RING_SECONDS = 0.5;
// How far the output may drift from the stream's stamps before it follows them (seconds).
const DRIFT_SECONDS = 0.02;
// How often the ring tells the page what it played (seconds of output): a few times a second is
// enough for the page's report, and each message wakes the page's thread.
const REPORT_SECONDS = 0.25;

class VorantheRing {
  constructor(report) {
    this.report = report;  // called with what was played, every few buffers
    this.ring = [new Float32Array(2), new Float32Array(2)];
    this.rate = 0;        // the card's sample rate (Hz)
    this.open = false;    // a stream is open
    this.written = 0;     // sample frames put into the ring so far
    this.read = 0;        // where the output reads (fractional sample frames)
    this.peak = 0;        // the loudest sample played since the last report
    this.underruns = 0;   // output buffers that found the ring short while the stream ran
    this.unreported = 0;  // output sample frames played since the last report
    // The latest stamp: the sample frame anchorFrame is to be heard at the context's time anchorTime.
    this.anchorFrame = 0;
    this.anchorTime = null;
  }

  take(message) {
    if (message.open) {
      const size = Math.ceil(message.rate * RING_SECONDS) + 1;
      this.ring = [new Float32Array(size), new Float32Array(size)];
      this.rate = message.rate;
      this.written = 0;
      this.read = 0;
      this.anchorTime = null;
      this.open = true;
    } else if (message.close) {
      this.open = false;
    } else if (message.samples) {
      const [l, r] = this.ring;
      const size = l.length;
      const { samples, when } = message;
      if (when !== undefined) {
        this.anchorFrame = this.written;
        this.anchorTime = when;
      }
      // The batch holds its sample frames left and right in turn; the ring, each channel apart.
      const frames = samples.length / 2;
      let w = this.written % size;
      for (let i = 0; i < frames; ++i) {
        l[w] = samples[2 * i];
        r[w] = samples[2 * i + 1];
        if (++w === size) w = 0;
      }
      this.written += frames;
      // A ring that the output has not kept up with drops its oldest samples.
      if (this.written - this.read > size - 2) this.read = this.written - Math.floor(size / 2);
    }
  }

  // Fills one output buffer, at the output's sample rate, to be heard at the context's time.
  fill(left, right, sampleRate, time) {
    // Where the stamps say the output should read; it follows them when it drifts too far.
    let early = false;  // the stream's first sample frame is not due yet
    if (this.open && this.anchorTime !== null && time !== undefined) {
      const due = this.anchorFrame + (time - this.anchorTime) * this.rate;
      if (due < 0) early = true;
      else if (Math.abs(due - this.read) > DRIFT_SECONDS * this.rate) {
        this.read = Math.min(due, Math.max(0, this.written - 1));
      }
    }
    if (!this.open || this.written === 0 || early) {
      left.fill(0);
      right.fill(0);
    } else {
      const [ringLeft, ringRight] = this.ring;
      const size = ringLeft.length;
      const step = this.rate / sampleRate;
      let peak = this.peak;
      let short = false;
      // The read position as a whole sample frame and where it lies in the ring, carried along
      // the buffer (the ring's index wraps by a comparison, not by a division per sample).
      let read = this.read;
      let whole = Math.floor(read);
      let a = whole % size;
      for (let i = 0; i < left.length; ++i) {
        if (whole + 1 >= this.written) {
          left[i] = right[i] = 0;
          short = true;
          continue;
        }
        const t = read - whole;
        const b = a + 1 === size ? 0 : a + 1;
        const l = ringLeft[a] + (ringLeft[b] - ringLeft[a]) * t;
        const r = ringRight[a] + (ringRight[b] - ringRight[a]) * t;
        left[i] = l;
        right[i] = r;
        const loud = l > 0 ? l : -l;
        const loudRight = r > 0 ? r : -r;
        if (loud > peak) peak = loud;
        if (loudRight > peak) peak = loudRight;
        read += step;
        const next = Math.floor(read);
        a += next - whole;
        while (a >= size) a -= size;
        whole = next;
      }
      this.read = read;
      if (short) ++this.underruns;
      this.peak = peak;
    }
    this.unreported += left.length;
    if (this.unreported >= REPORT_SECONDS * sampleRate) {
      this.unreported = 0;
      this.report({ peak: this.peak, underruns: this.underruns });
      this.peak = 0;
    }
  }
}

if (typeof AudioWorkletProcessor === 'function') {
  registerProcessor('voranthe-stream', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.ring = new VorantheRing((report) => this.port.postMessage(report));
      this.port.onmessage = (e) => this.ring.take(e.data);
    }

    process(inputs, outputs) {
      // sampleRate is the audio thread's global: the output's rate.
      this.ring.fill(outputs[0][0], outputs[0][1] || outputs[0][0], sampleRate, currentTime);
      return true;
    }
  });
} else {
  window.VorantheRing = VorantheRing;
}
