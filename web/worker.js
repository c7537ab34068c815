// The page's worker: runs the converter or the chart command on one file at a
// time off the page's thread, and says how far the reading has come. The page
// keeps two of them, one that converts and one that draws, so that no chart
// holds back the next file's definition, and a third that makes one cycle of
// a sound. The page sends the next file only when this one is done, so a file
// removed meanwhile is never started; stopping a file that runs means ending
// this worker.
//
// Messages in:  { type: "start", modules, warm }  the two compiled modules, or null
//                 reads: whether this worker reads files ahead (the converting one)
//               { id, file, size, steps }  size: the file's size when chosen;
//                                          steps: ["convert"] or ["chart"]
//               { type: "make", id, file, size, choice }  one cycle of a sound;
//                 choice: "mix", "left" or "right"
//               { type: "pieces", id, rate, channels } ... { type: "piece", id, planes, frames }
//                 ... { type: "pieces-end", id }: the sound as the page decoded it,
//                 when this worker asked for it with "decode-here"
// Messages out: { type: "ready", modules } the compiled modules, for the next worker
//               { type: "progress", id, step, done, total }   step: "convert" | "chart"
//               { type: "converted", id, text, status, sound }  the converter's output;
//                 sound: what a refused file is, if a sound file
//               { type: "chart", id, svg, report, status, reading }  the chart
//                 command's output and the reading's form of the file
//               { type: "making", id, step, done, total }   step: "decoding" | "reading"
//               { type: "decode-here", id, rate }  the page's decoder must decode it
//               { type: "made", id, result }   the cycle made (see make)
//               { type: "failed", id, message, convert }      an error of this file's run;
//                 convert: { input, output }, the names of the ffmpeg line that makes a WAV of it
//               { type: "done", id, restart }
//                 restart: this worker holds a large memory; end it
(function () {
  "use strict";

  const decoder = new TextDecoder("utf-8");
  // A read reports its progress at most this often (ms).
  const PROGRESS_EVERY = 100;

  // A read done sooner than that says nothing: each progress shown takes the
  // page's thread a frame, which the result shown just after it waits for (a
  // file of 10 MiB showed its definition about 8 ms later with them, measured
  // in Chromium 156).
  function progress(id, step) {
    let last = Date.now();
    let said = false;
    return (done, total) => {
      const now = Date.now();
      if (now - last >= PROGRESS_EVERY || (done >= total && said)) {
        last = now;
        said = done < total;
        postMessage({ type: "progress", id: id, step: step, done: done, total: total });
      }
    };
  }

  // Runs the steps asked for. After a run whose memory grew large, the page
  // ends this worker, which gives all of it back at once (the garbage of the
  // browser's reads included).
  async function handle(id, file, size, steps) {
    try {
      if (steps.includes("convert")) {
        const result = await FdswaveRunner.run(
          createFdswave, "fdswave", file.name, file, size, progress(id, "convert"), true);
        let sound = null;
        if (result.status !== 0) {
          try {
            sound = await FdswaveSound.identify(file);
            if (sound) {
              delete sound.layout;
              delete sound.media;
            }
          } catch (error) {
            sound = null; // what it is stays unsaid; its report is shown
          }
        }
        postMessage({ type: "converted", id: id, text: decoder.decode(result.out), status: result.status,
                      sound: sound });
      }
      if (steps.includes("chart")) {
        const chart = await FdswaveRunner.run(
          createFdswaveChart, "fdswave-chart", file.name, file, size, progress(id, "chart"), false,
          FdswaveRunner.readingOfFile);
        postMessage({
          type: "chart",
          id: id,
          status: chart.status,
          svg: chart.status === 0 ? decoder.decode(chart.out) : null,
          report: decoder.decode(chart.err),
          reading: chart.status === 0 ? chart.before : null,
        });
      }
    } catch (error) {
      postMessage({ type: "failed", id: id, message: String((error && error.message) || error) });
    } finally {
      const restart = FdswaveRunner.holdsLarge();
      postMessage({ type: "done", id: id, restart: restart });
      // The next file's instance, made while this worker waits for it.
      if (!restart && steps.includes("chart")) FdswaveRunner.prepare(createFdswaveChart, "fdswave-chart");
      else if (!restart) FdswaveRunner.prepare(createFdswave, "fdswave");
    }
  }

  // A first run of each module on a small file made here, so that the first
  // file chosen does not wait for the code's first use.
  async function warmUp() {
    const samples = 64;
    const header = new DataView(new ArrayBuffer(44));
    const text = (at, word) => [...word].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
    text(0, "RIFF");
    header.setUint32(4, 36 + 2 * samples, true);
    text(8, "WAVEfmt ");
    header.setUint32(16, 16, true);
    header.setUint16(20, 1, true); // integer PCM
    header.setUint16(22, 1, true); // mono
    header.setUint32(24, 44100, true);
    header.setUint32(28, 88200, true);
    header.setUint16(32, 2, true);
    header.setUint16(34, 16, true);
    text(36, "data");
    header.setUint32(40, 2 * samples, true);
    const file = new Blob([header, new Int16Array(samples)]);
    await FdswaveRunner.run(createFdswave, "fdswave", "warm.wav", file, file.size);
    await FdswaveRunner.run(createFdswaveChart, "fdswave-chart", "warm.wav", file, file.size);
  }

  async function start(modules, warm, reads) {
    if (reads) FdswaveRunner.startReaders();
    if (modules) {
      FdswaveRunner.adopt(createFdswave, modules[0]);
      FdswaveRunner.adopt(createFdswaveChart, modules[1]);
    }
    const compiled = await Promise.all([
      FdswaveRunner.compile(createFdswave),
      FdswaveRunner.compile(createFdswaveChart),
    ]);
    if (warm !== false) await warmUp();
    postMessage({ type: "ready", modules: compiled });
  }

  // --- One cycle of a sound ---------------------------------------------------
  // A sound of this many samples or fewer in which the reading finds no
  // repetition is taken whole as one cycle (a synth's or editor's export).
  const ONE_CYCLE_AT_MOST = 8192;
  // The mix keeps less than this part of the channels' mean energy: they
  // cancel (a pair in opposite phase keeps none; unrelated channels keep half).
  const CANCELS_BELOW = 0.25;

  // The sound as the page decoded it, when this worker could not.
  let pieces = null; // { mix, resolve, reject, rate, channels }

  function fromPage(id, rate, mix) {
    return new Promise((resolve, reject) => {
      pieces = { id: id, mix: mix, resolve: resolve, reject: reject, rate: 0, channels: 0 };
      postMessage({ type: "decode-here", id: id, rate: rate });
    });
  }

  function takePiece(message) {
    if (!pieces || pieces.id !== message.id) return;
    if (message.type === "pieces") {
      pieces.rate = message.rate;
      pieces.channels = message.channels;
    } else if (message.type === "piece") {
      pieces.mix.add(message.planes, message.frames);
    } else if (message.type === "pieces-end") {
      pieces.resolve({ rate: pieces.rate, channels: pieces.channels });
      pieces = null;
    } else if (message.type === "pieces-failed") {
      pieces.reject(new Error(message.message));
      pieces = null;
    }
  }

  // Why no cycle is made of a kind the media library reads but this
  // browser's decoder does not take, and the names of the ffmpeg line that
  // makes a WAV of it (`convert`), which the page words in its visitor's shell.
  function cannotDecode(name, known) {
    const dot = name.lastIndexOf(".");
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const wav = stem + ".wav" === name ? stem + "-pcm.wav" : stem + ".wav";
    const article = /^(A|E|I|O|U|MP|M4|MKV|MS)/.test(known.kind) ? "an " : "a ";
    const what = article + known.kind + " file" + (known.codecName ? " (" + known.codecName + ")" : "");
    const of = known.rate > 0 && known.channels > 0
      ? " of " + known.channels + (known.channels === 1 ? " channel" : " channels") + " at " + known.rate + " Hz" : "";
    const error = new Error("This browser cannot decode " + name + ", " + what + of +
      ", so no cycle can be made of it here. ffmpeg makes a WAV of it that this page takes: ");
    error.convert = { input: name, output: wav };
    return error;
  }

  // Decodes the sound, mixes it to one channel of 16 bits (or takes one
  // channel), reads its cycles with the chart's own reading and cuts one out.
  // The result: { kind, rate, madeAt, resampled, channels, frames, short,
  // cancels, reading, start, cycle (Int16Array), whole }.
  async function make(message) {
    const { id, file, size, choice } = message;
    if (file.size !== size) throw new Error("it was changed or deleted since it was chosen: choose it again");
    const said = (step, done, total) =>
      postMessage({ type: "making", id: id, step: step, done: done, total: total });
    said("decoding", 0, file.size);
    const known = await FdswaveSound.identify(file);
    const mix = FdswaveSound.mixer(choice);
    const result = { kind: known ? known.kind : null, rate: 0, madeAt: (known && known.madeAt) || 0,
                     containerRate: (known && known.rate) || 0, resampled: false, channels: 0, short: false,
                     by: "" };
    const onProgress = (done) => said("decoding", done, file.size);
    if (known && known.layout && known.layout.known) {
      FdswaveSound.readPcm(FdswaveSound.fileReader(file), known.layout, mix, onProgress);
      result.rate = known.rate;
      result.channels = known.channels;
      result.short = known.layout.claimed > known.layout.dataLength;
      result.by = "read";
    } else {
      if (known && known.media && !known.canDecode) throw cannotDecode(file.name, known);
      let got = null;
      if (known && known.media) {
        try {
          got = await FdswaveSound.decodeMedia(known, mix, onProgress);
          // PCM, u-law and A-law the library itself reads.
          result.by = /^(pcm-|ulaw|alaw)/.test(known.codec) ? "read" : "AudioDecoder";
          result.short = got.short;
        } catch (error) {
          // A decoder that gave up on it: the page's decoder tries the whole file.
          got = null;
          mix.reset();
        }
      }
      if (!got) {
        // The page decodes it at the container's rate where it is known.
        got = await fromPage(id, (known && known.rate) || 0, mix).catch((error) => {
          // A kind named here that no decoder of this browser takes.
          throw known && known.kind && error.message.startsWith("This browser cannot decode")
            ? cannotDecode(file.name, known) : error;
        });
        result.by = "decodeAudioData";
        result.resampled = !(known && known.rate > 0 && got.rate === known.rate);
      }
      result.rate = got.rate;
      result.channels = got.channels;
      if (known && known.rate > 0 && got.rate !== known.rate && !known.kind.includes("Opus")) {
        result.resampled = true;
      }
    }
    const { samples, energies, mixEnergy } = mix.result();
    result.frames = samples.length;
    const mean = energies.reduce((sum, e) => sum + e, 0) / Math.max(1, energies.length);
    result.cancels = choice === "mix" && energies.length > 1 && mean > 1e-6 * samples.length &&
      mixEnergy < CANCELS_BELOW * mean;
    if (samples.length === 0) throw new Error("it holds no sound");
    said("reading", 0, 1);
    const reading = await FdswaveRunner.readingOfSamples(createFdswaveChart, samples, result.rate);
    result.reading = reading;
    if (reading.form !== 1) throw new Error("the chart's reading came in a form this page does not know");
    if (reading.cycles > 0 && reading.period > 0 && reading.start + reading.period <= samples.length) {
      result.start = reading.start;
      result.cycle = samples.slice(reading.start, reading.start + reading.period);
      result.whole = false;
    } else if (samples.length <= ONE_CYCLE_AT_MOST && reading.peak > 0) {
      result.start = 0;
      result.cycle = samples.slice();
      result.whole = true;
    } else {
      result.cycle = null;
    }
    postMessage({ type: "made", id: id, result: result }, result.cycle ? [result.cycle.buffer] : []);
  }

  async function makeOrFail(message) {
    try {
      await make(message);
    } catch (error) {
      postMessage({ type: "failed", id: message.id, message: String((error && error.message) || error),
        convert: (error && error.convert) || null });
    }
  }

  let queue = Promise.resolve();
  onmessage = (event) => {
    const message = event.data;
    if (message.type === "start") {
      queue = queue.then(() => start(message.modules, message.warm, message.reads)).catch((error) =>
        postMessage({ type: "failed", id: null, message: String((error && error.message) || error) })
      );
    } else if (message.type && message.type.startsWith("piece")) {
      takePiece(message);
    } else if (message.type === "make") {
      queue = queue.then(() => makeOrFail(message));
    } else {
      queue = queue.then(() => handle(message.id, message.file, message.size, message.steps));
    }
  };
})();
