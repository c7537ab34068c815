// Makes one cycle out of a sound that the converter cannot take as it is: a
// file refused for its format, or one that holds many cycles. The browser's
// own decoder reads it (WAV of any depth, channels and rate, FLAC, MP3, Ogg:
// whatever this browser reads), its channels are mixed to one and written as
// a 16-bit mono WAV in memory, the chart command reads its cycles in the
// page's worker (the same reading as the command's), and the cycle that
// reading names is cut out and converted as any chosen file is, on a card of
// its own that offers the cut for download.
var FdswaveOneCycle = (function () {
  "use strict";

  // The converter's checkpoints that refuse a file for its format: not a WAV
  // inside, a RIFF file of another kind, not integer PCM, more than one
  // channel, not 16 bits.
  const FORMAT_REFUSALS = new Set(["63", "71", "80", "86", "94"]);
  // The rate at which a sound whose own rate is not found in its header is
  // decoded (the browser resamples to the decoding context's rate).
  const FALLBACK_RATE = 48000;

  // --- The sound's own rate ---------------------------------------------------
  // decodeAudioData resamples to its context's rate, so the context is made
  // at the file's own rate where its header tells it: then the samples are
  // the file's own, and the cut's sample numbers are the file's.
  function text(bytes, at, length) {
    return String.fromCharCode(...bytes.subarray(at, at + length));
  }

  function uint32(bytes, at, little) {
    if (at + 4 > bytes.length) return 0;
    return new DataView(bytes.buffer, bytes.byteOffset + at, 4).getUint32(0, little);
  }

  // The size of an ID3v2 tag at the start (MP3 and some FLAC files carry one).
  function id3Size(bytes) {
    if (bytes.length < 10 || text(bytes, 0, 3) !== "ID3") return 0;
    return 10 + ((bytes[6] & 0x7f) << 21) + ((bytes[7] & 0x7f) << 14) + ((bytes[8] & 0x7f) << 7) +
      (bytes[9] & 0x7f);
  }

  // { rate, bits }: bits of integer samples, else 0.
  function wavFormat(bytes) {
    const little = text(bytes, 0, 4) !== "RIFX";
    for (let at = 12; at + 8 <= bytes.length; ) {
      const size = uint32(bytes, at + 4, little);
      if (text(bytes, at, 4) === "fmt " && at + 24 <= bytes.length) {
        const view = new DataView(bytes.buffer, bytes.byteOffset + at + 8, 16);
        const tag = view.getUint16(0, little);
        const integer = tag === 1 || (tag === 0xfffe && at + 34 <= bytes.length &&
          new DataView(bytes.buffer, bytes.byteOffset + at + 32, 2).getUint16(0, little) === 1);
        return { rate: view.getUint32(4, little), bits: integer ? view.getUint16(14, little) : 0 };
      }
      at += 8 + size + (size & 1);
    }
    return { rate: 0, bits: 0 };
  }

  function flacFormat(bytes, at) {
    // The first metadata block is STREAMINFO: the rate is 20 bits at its byte
    // 10, then 3 bits of channels and 5 of bits per sample, less one.
    const info = at + 8;
    if (info + 14 > bytes.length) return { rate: 0, bits: 0 };
    return { rate: (bytes[info + 10] << 12) | (bytes[info + 11] << 4) | (bytes[info + 12] >> 4),
             bits: (((bytes[info + 12] & 1) << 4) | (bytes[info + 13] >> 4)) + 1 };
  }

  function oggRate(bytes) {
    for (let at = 0; at + 16 < Math.min(bytes.length, 4096); ++at) {
      if (text(bytes, at, 7) === "\x01vorbis") return uint32(bytes, at + 12, true);
      if (text(bytes, at, 8) === "OpusHead") return 48000; // Opus decodes at 48 kHz
      if (text(bytes, at, 4) === "fLaC") return flacFormat(bytes, at).rate;
    }
    return 0;
  }

  function mpegRate(bytes, at) {
    for (; at + 4 <= Math.min(bytes.length, 1 << 16); ++at) {
      if (bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) continue;
      const version = (bytes[at + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
      const layer = (bytes[at + 1] >> 1) & 3;
      const index = (bytes[at + 2] >> 2) & 3;
      if (version === 1 || layer === 0 || index === 3) continue;
      const rate = [44100, 48000, 32000][index];
      return version === 3 ? rate : version === 2 ? rate / 2 : rate / 4;
    }
    return 0;
  }

  // The rate in the file's header (0 where it is not found) and the bits of
  // its integer samples (0 for others or where not found).
  function sourceFormat(bytes) {
    const kind = text(bytes, 0, 4);
    if ((kind === "RIFF" || kind === "RIFX" || kind === "RF64") && text(bytes, 8, 4) === "WAVE") {
      return wavFormat(bytes);
    }
    if (kind === "OggS") return { rate: oggRate(bytes), bits: 0 };
    const at = id3Size(bytes);
    if (text(bytes, at, 4) === "fLaC") return flacFormat(bytes, at);
    return { rate: mpegRate(bytes, at), bits: 0 };
  }

  // A browser turns an integer sample into a float by dividing it by 2^(bits
  // - 1), or (Chromium) a positive one by 2^(bits - 1) - 1, so that the
  // largest is exactly 1. Which one is found once per depth, by decoding a
  // WAV of that largest sample, so that the file's own integers come back.
  const positiveScales = new Map();
  async function positiveScale(bits, rate) {
    if (!positiveScales.has(bits)) {
      const bytes = Math.ceil(bits / 8);
      const header = new DataView(wavHeader(1, rate));
      header.setUint32(4, 36 + bytes, true);
      header.setUint32(28, rate * bytes, true);
      header.setUint16(32, bytes, true);
      header.setUint16(34, bits, true);
      header.setUint32(40, bytes, true);
      const sample = new Uint8Array(bytes).fill(0xff);
      if (bytes > 1) sample[bytes - 1] = 0x7f; // the largest signed; 8 bits are unsigned
      const data = await new Blob([header.buffer, sample]).arrayBuffer();
      const decoded = await new OfflineAudioContext(1, 1, rate).decodeAudioData(data);
      const full = Math.pow(2, bits - 1);
      positiveScales.set(bits, decoded.getChannelData(0)[0] === 1 ? full - 1 : full);
    }
    return positiveScales.get(bits);
  }

  // --- Decoding and the 16-bit mono WAV ---------------------------------------
  // Resolves to { audio, rate, resampled }; rejects with the browser's reason.
  async function decode(file) {
    const data = await file.arrayBuffer();
    const { rate: found, bits } = sourceFormat(new Uint8Array(data));
    let context = null;
    try {
      context = found > 0 ? new OfflineAudioContext(1, 1, found) : null;
    } catch (error) {
      context = null; // a rate that this browser's contexts do not take
    }
    const resampled = context === null;
    if (resampled) context = new OfflineAudioContext(1, 1, FALLBACK_RATE);
    const audio = await context.decodeAudioData(data);
    const integer = bits >= 8 && bits <= 32 && !resampled;
    return { audio: audio, rate: context.sampleRate, resampled: resampled, bits: integer ? bits : 0,
             positiveScale: integer ? await positiveScale(bits, context.sampleRate) : 0 };
  }

  function wavHeader(samples, rate) {
    const header = new DataView(new ArrayBuffer(44));
    const put = (at, word) => [...word].forEach((c, i) => header.setUint8(at + i, c.charCodeAt(0)));
    put(0, "RIFF");
    header.setUint32(4, 36 + 2 * samples, true);
    put(8, "WAVEfmt ");
    header.setUint32(16, 16, true);
    header.setUint16(20, 1, true); // integer PCM
    header.setUint16(22, 1, true); // mono
    header.setUint32(24, rate, true);
    header.setUint32(28, 2 * rate, true);
    header.setUint16(32, 2, true);
    header.setUint16(34, 16, true);
    put(36, "data");
    header.setUint32(40, 2 * samples, true);
    return header.buffer;
  }

  // The channels' mean, rounded to 16 bits as sox rounds without dither
  // (half up), little-endian: the samples of a WAV the converter takes.
  // Integer samples are first taken back to the file's own values.
  function monoSamples(decoded) {
    const { audio, rate, bits, positiveScale } = decoded;
    const frames = audio.length;
    const channels = [];
    for (let c = 0; c < audio.numberOfChannels; ++c) channels.push(audio.getChannelData(c));
    const full = Math.pow(2, bits - 1);
    const own = bits ? (x) => Math.round(x * (x > 0 ? positiveScale : full)) / full : (x) => x;
    const samples = new DataView(new ArrayBuffer(2 * frames));
    for (let n = 0; n < frames; ++n) {
      let sum = 0;
      for (const channel of channels) sum += own(channel[n]);
      const value = Math.round((sum / channels.length) * 32768);
      samples.setInt16(2 * n, Math.max(-32768, Math.min(32767, value)), true);
    }
    return samples.buffer;
  }

  // A WAV file of `count` of the `samples` from `start` on. The bytes are
  // copied (a slice of a Blob would keep the whole sound as long as the cut).
  function wavFile(samples, rate, start, count, name) {
    const data = samples.slice(2 * start, 2 * (start + count));
    return new File([wavHeader(count, rate), data], name, { type: "audio/wav" });
  }

  // "lead.wav" -> "lead-cycle.wav", or "lead-cycle-2.wav" and on where a
  // card of that name is listed already (a cycle made twice, lead.flac
  // beside lead.wav): each card and its download keep a name of their own.
  function cycleName(name) {
    const dot = name.lastIndexOf(".");
    const stem = (dot > 0 ? name.slice(0, dot) : name) + "-cycle";
    const taken = new Set([...document.querySelectorAll("#waves h3")].map((h) => h.textContent));
    let made = stem + ".wav";
    for (let n = 2; taken.has(made); ++n) made = stem + "-" + n + ".wav";
    return made;
  }

  // The chart command's reading, from its image: { cycles, period, start } or
  // null where it found no cycle. The start is the one in its sox line.
  function readingOf(svgText) {
    const svg = new DOMParser().parseFromString(svgText, "image/svg+xml");
    const group = svg.getElementById("cycles");
    if (!group) return null;
    const period = Number(group.getAttribute("data-period"));
    const trim = /trim (\d+)s (\d+)s/.exec(group.getAttribute("data-recipe") || "");
    if (!trim || Number(trim[2]) !== period || !(period > 0)) {
      throw new Error("the chart's reading holds no cut: " + group.getAttribute("data-recipe"));
    }
    return { cycles: Number(group.getAttribute("data-cycles")), period: period, start: Number(trim[1]) };
  }

  function seconds(samples, rate) {
    const value = samples / rate;
    return (value < 0.1 ? value.toFixed(5) : value.toFixed(3)) + " s";
  }

  // --- The page's side --------------------------------------------------------
  // `page`: { element, button, announce, addFiles } of the page (web/app.js).
  function create(page) {
    const { element, button, announce } = page;

    const WHAT = "this page can decode the sound with the browser, mix it to mono, cut out the cycle " +
      "that the chart's reading finds in it and convert that.";

    // A Make one cycle button, with a line saying what it does, in `where`.
    function offer(wave, where, said) {
      const name = wave.file.name;
      const box = element("div", "one-cycle");
      const make = button("make-cycle", "Make one cycle", "of " + name);
      box.append(make, element("p", "one-cycle-note", said));
      where.append(box);
      make.addEventListener("click", () => makeCycle(wave, make, box));
    }

    // On a refused card: for a refusal of the file's format.
    function offerForReport(wave, node, report) {
      const match = /^LINE_NO: (\d+)\n/.exec(report);
      if (match && FORMAT_REFUSALS.has(match[1])) {
        offer(wave, node, "The converter takes 16-bit mono PCM WAV only; " + WHAT);
      }
    }

    // In the caption of a chart that reads many cycles.
    function offerForCycles(wave, caption) {
      offer(wave, caption, "Or " + WHAT);
    }

    async function makeCycle(wave, make, box) {
      const name = wave.file.name;
      const old = box.querySelector(".error");
      if (old) old.remove();
      make.disabled = true;
      announce("Decoding " + name + "…");
      let decoded;
      try {
        decoded = await decode(wave.file);
      } catch (error) {
        const reason = (error && (error.message || error.name)) || String(error);
        const said = "This browser cannot decode " + name + " as sound (" + reason + "), so no cycle " +
          "can be made of it here.";
        box.append(element("p", "error", said));
        announce(said);
        return;
      } finally {
        make.disabled = false;
      }
      const { audio, rate } = decoded;
      const samples = monoSamples(decoded);
      const file = wavFile(samples, rate, 0, audio.length, cycleName(name));
      const made = { from: name, samples: samples, rate: rate, count: audio.length };
      const card = page.addFiles([file], null, { oneCycle: made })[0];
      const from = element("p", "cut-note");
      from.textContent = "Made from " + name + ": " + audio.length + " samples of " +
        audio.numberOfChannels + (audio.numberOfChannels === 1 ? " channel" : " channels") + " at " +
        rate + " Hz" + (decoded.resampled ? " (its rate was not found in it: resampled to this)" : "") +
        ", decoded by this browser" + (audio.numberOfChannels > 1 ? " and mixed to mono" : "") + ".";
      card.item.querySelector("header").after(from);
      announce(name + " decoded; " + file.name + " waits for the chart's reading");
    }

    // The chart's reading of the whole mono sound arrived: cut one cycle out
    // and let the card convert it, or say that there is none.
    function read(wave, message) {
      const made = wave.oneCycle;
      const note = wave.item.querySelector(".cut-note");
      const reading = message.status === 0 ? readingOf(message.svg) : null;
      if (!reading) {
        wave.oneCycle = null;
        wave.state = "failed";
        wave.status = null;
        const body = element("div", "body");
        const said = message.status === 0
          ? "No cycle found: the chart's reading finds no steady repetition in the sound of " +
            made.from + ", so nothing was cut. A sound of only one or two cycles, a pitch that " +
            "wanders, or noise gives no reading."
          : "The chart command refused the mono sound: " + message.report;
        body.append(element("p", "hint", said));
        wave.item.querySelector(".state").replaceWith(body);
        wave.item.querySelector(".verdict").textContent = "no cycle";
        wave.item.querySelector(".stop").hidden = true;
        wave.item.classList.remove("pending");
        wave.item.classList.add("refused");
        announce(wave.file.name + ": " + said);
        return;
      }
      if (reading.start + reading.period > made.count) {
        throw new Error("the chart's cut ends past the sound's end, at " + (reading.start + reading.period));
      }
      const cut = wavFile(made.samples, made.rate, reading.start, reading.period, wave.file.name);
      note.textContent = "";
      const download = element("a", "button download-cycle", "Download " + cut.name);
      download.href = URL.createObjectURL(cut);
      download.download = cut.name;
      note.append(
        "One cycle of " + made.from + ", cut from sample " + reading.start + " (" +
          seconds(reading.start, made.rate) + ") on, " + reading.period + " samples (" +
          seconds(reading.period, made.rate) + ") long, where the chart's reading finds about " +
          reading.cycles + " cycles in its " + made.count + " samples at " + made.rate +
          " Hz. ",
        download
      );
      wave.cut = { start: reading.start, period: reading.period, url: download.href };
      wave.oneCycle = null;
      // The card now converts the cut as any chosen file.
      wave.file = cut;
      wave.size = cut.size;
      wave.state = "waiting";
      announce(cut.name + ": one cycle of " + reading.period + " samples cut from sample " +
        reading.start);
    }

    return { offerForReport: offerForReport, offerForCycles: offerForCycles, read: read };
  }

  return {
    create: create,
    // For the page's test.
    sourceFormat: sourceFormat,
  };
})();
