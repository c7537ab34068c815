// Makes one cycle out of a sound that the converter cannot take as it is: a
// sound file of any kind the browser decodes (those the page's header lists,
// of any depth, channels and rate), or a WAV file of many cycles. A
// worker of its own decodes the sound (web/sound.js), mixes its channels to
// one of 16 bits, asks the chart's reading in the WebAssembly module where one
// cycle lies and hands that cycle back; the page's thread only shows how far
// it has come, so it never waits on a long sound, and Stop, Remove and Clear
// end the worker. Where the reading finds many cycles, the cycle is the one
// its maker makes of the whole note (the form's made_levels); a sound of one
// cycle is taken whole and raised to full scale (unless the user keeps its
// level). Either is converted as any chosen file is, on a card of its own
// that offers it for download.
var FdswaveOneCycle = (function () {
  "use strict";

  // The converter's checkpoints that refuse a file for its format: not a WAV
  // inside, a RIFF file of another kind, not integer PCM, more than one
  // channel, not 16 bits.
  const FORMAT_REFUSALS = new Set(["63", "71", "80", "86", "94"]);
  // Those that refuse a WAV file it takes but cannot finish: it claims more
  // samples than the converter can hold, or ends before them.
  const UNFINISHED_REFUSALS = new Set(["114", "121"]);
  // The rate at which a sound whose own rate is not found in it is decoded
  // (the browser resamples to the decoding context's rate).
  const FALLBACK_RATE = 48000;
  // Frames of each channel handed to the worker at a time, when the page's
  // own decoder decoded the sound: small enough that no copy holds the page.
  const PIECE = 1 << 17;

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

  function wavFile(samples, rate, name) {
    const data = new Int16Array(samples); // little-endian, as every browser's memory is
    return new File([wavHeader(samples.length, rate), data.buffer], name, { type: "audio/wav" });
  }

  // The cycle raised so that its largest sample reaches full scale; the
  // factor by which it was raised (1: it was there already, or silent).
  function fullScale(samples) {
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    if (peak === 0 || peak >= 32767) return { samples: samples, gain: 1, peak: peak };
    const gain = 32767 / peak;
    return { samples: Int16Array.from(samples, (s) => Math.max(-32768, Math.min(32767, Math.round(s * gain)))),
             gain: gain, peak: peak };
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

  function seconds(samples, rate) {
    const value = samples / rate;
    return (value < 0.1 ? value.toFixed(5) : value.toFixed(3)) + " s";
  }

  // "an MP3", "an Ogg", "an MKV", "a FLAC", "a WAV".
  const article = (word) => (/^(A|E|I|O|U|MP|M4|MKV|MS)/.test(word) ? "an " : "a ");

  // What a sound file is, in words: "a FLAC file of 24-bit samples, 2
  // channels at 48000 Hz". `sound` is what the worker found in it.
  function describe(sound) {
    const kind = sound.kind;
    let words = article(kind) + kind + " file";
    if ((kind === "WAV" || kind === "AIFF") && sound.bits) {
      words += sound.known === false ? " in a format this page reads through the browser (format " +
        (sound.tag !== undefined ? "tag " + sound.tag : "unknown") + ")" :
        " of " + sound.bits + "-bit " + (sound.float ? "floating-point" : "integer") + " samples";
    } else if (kind === "FLAC" && sound.bits) {
      words += " of " + sound.bits + "-bit samples";
    } else if (sound.codecName) {
      words += " (" + sound.codecName.replace(/^mp4a.*/, "AAC").replace("mp3", "MP3") + ")";
    }
    if (sound.noSound) return words + " with no sound in it";
    if (sound.channels) words += ", " + sound.channels + (sound.channels === 1 ? " channel" : " channels");
    if (sound.rate) {
      words += " at " + sound.rate + " Hz";
      if (sound.madeAt && sound.madeAt !== sound.rate) words += " (Opus's own rate; it was " + sound.madeAt + " Hz before)";
    }
    return words;
  }

  // "200.5 samples: 220.0 Hz, A3 +0 cents": the reading's own words.
  function pitchWords(reading) {
    return reading.pitch_words;
  }

  // --- The page's side --------------------------------------------------------
  // `page`: { element, button, announce, addFiles, newWorker, replaceFile } of
  // the page (web/app.js).
  function create(page) {
    const { element, button, announce } = page;

    const WHAT = "Make one cycle decodes the sound here, mixes it to mono, makes one cycle of the whole note " +
      "where the chart's reading finds many (its harmonics at their levels, all 64 steps used), or takes a sound " +
      "of one cycle whole, raised to full scale, and converts that.";

    // A Make one cycle button, with a line saying what it does, in `where`.
    function offer(wave, where, said) {
      const name = wave.file.name;
      const box = element("div", "one-cycle");
      const make = button("make-cycle", "Make one cycle", "of " + name);
      const status = element("p", "making");
      status.setAttribute("role", "status");
      status.hidden = true;
      box.append(make, element("p", "one-cycle-note", said), status);
      where.append(box);
      wave.cycleBox = box;
      make.addEventListener("click", () => (wave.making ? stop(wave, true) : makeCycle(wave, "mix")));
      return box;
    }

    // On the card of a sound file that the converter cannot take directly.
    function offerForSound(wave, node) {
      return offer(wave, node, WHAT);
    }

    // Whether the converter's report refuses the file for its format.
    function refusedForFormat(report) {
      const match = /^LINE_NO: (\d+)\n/.exec(report);
      return Boolean(match && FORMAT_REFUSALS.has(match[1]));
    }

    // On a refused card: for a refusal of the file's format; and for a WAV
    // file that the converter can take but cannot finish, one cut short or
    // one claiming more samples than it can hold (`sound`: what the worker
    // found in it), on the samples that are there, when there are some.
    function offerForReport(wave, node, report, sound) {
      if (refusedForFormat(report)) {
        offer(wave, node, "The converter takes 16-bit mono PCM WAV only. " + WHAT);
        return;
      }
      const match = /^LINE_NO: (\d+)\n/.exec(report);
      const frames = framesThere(sound);
      if (!match || !UNFINISHED_REFUSALS.has(match[1]) || frames === 0) return;
      const claimed = Math.floor(sound.claimed / frameBytes(sound));
      const there = frames < claimed
        ? "the " + frames + " samples that are there (its header promises " + claimed + ")"
        : "its " + frames + " samples a part at a time, so that it needs no room for all of them at once";
      offer(wave, node, "Make one cycle reads " + there + ", mixes them to mono, cuts out one cycle where the " +
        "chart's reading finds it, raises it to full scale and converts that.");
    }

    // Bytes of one frame (a sample of each channel) of a WAV file's layout.
    function frameBytes(sound) {
      return Math.max(1, sound.channels) * Math.ceil(sound.bits / 8);
    }

    // The whole frames in the data that a WAV file holds: 0 for no WAV
    // layout read here.
    function framesThere(sound) {
      if (!sound || sound.kind !== "WAV" || !sound.known || !(sound.dataLength > 0)) return 0;
      return Math.floor(sound.dataLength / frameBytes(sound));
    }

    // In the caption of a chart that reads many cycles.
    function offerForCycles(wave, caption) {
      offer(wave, caption, "Or: " + WHAT);
    }

    function setLabel(make, word, more) {
      make.querySelector(".label").textContent = word;
      make.querySelector(".visually-hidden").textContent = " " + more;
    }

    function showStatus(wave, text, done, total) {
      const status = wave.cycleBox.querySelector(".making");
      status.hidden = false;
      let bar = wave.cycleBox.querySelector("progress");
      if (!bar) {
        bar = element("progress");
        bar.setAttribute("aria-label", "Progress of making one cycle of " + wave.file.name);
        status.before(bar);
      }
      if (total > 0) {
        bar.max = total;
        bar.value = Math.min(done, total);
      } else {
        bar.removeAttribute("value");
      }
      status.textContent = text;
    }

    // Ends the making of `wave`'s cycle, if it runs; `said`: tell the user.
    function stop(wave, said) {
      const making = wave.making;
      if (!making) return;
      making.worker.terminate();
      wave.making = null;
      if (!wave.cycleBox) return;
      const make = wave.cycleBox.querySelector("button.make-cycle");
      setLabel(make, "Make one cycle", "of " + wave.file.name);
      const bar = wave.cycleBox.querySelector("progress");
      if (bar) bar.remove();
      const status = wave.cycleBox.querySelector(".making");
      if (said) {
        status.textContent = "Stopped: no cycle was made of " + wave.file.name + ".";
        announce("Stopped making one cycle of " + wave.file.name);
      } else {
        status.hidden = true;
      }
    }

    function clearNotes(box) {
      for (const old of box.querySelectorAll(".error, .cancels, .short-note, .no-cycle")) old.remove();
    }

    function makeCycle(wave, choice) {
      const name = wave.file.name;
      const box = wave.cycleBox;
      clearNotes(box);
      const make = box.querySelector("button.make-cycle");
      // The same button stops it: the focus stays where it was.
      setLabel(make, "Stop", "making one cycle of " + name);
      const worker = page.newWorker();
      const making = { worker: worker, choice: choice, decodingHere: false };
      wave.making = making;
      const what = choice === "mix" ? name : "the " + choice + " channel of " + name;
      showStatus(wave, "Decoding " + what + "…", 0, 0);
      announce("Decoding " + what + "…");
      worker.onmessage = (event) => {
        if (wave.making !== making) return;
        const message = event.data;
        if (message.type === "ready") {
          worker.postMessage({ type: "make", id: wave.id, file: wave.file, size: wave.size, choice: choice });
        } else if (message.type === "making") {
          const percent = message.total > 0 ? " " + Math.floor((100 * message.done) / message.total) + " %" : "";
          showStatus(wave, message.step === "decoding" ? "Decoding " + what + "…" + percent
            : "Finding one cycle in " + what + "…", message.done, message.total);
        } else if (message.type === "decode-here") {
          decodeHere(wave, making, message.rate);
        } else if (message.type === "made") {
          stop(wave, false);
          made(wave, choice, message.result);
        } else if (message.type === "failed") {
          stop(wave, false);
          const convert = message.convert;
          const said = convert
            ? message.message + "ffmpeg -n -i " + page.shellWord(convert.input) + " " + page.shellWord(convert.output)
            : message.message.startsWith("This browser cannot decode") ? message.message
            : "No cycle could be made of " + name + ": " + message.message + ".";
          box.append(element("p", "error", said));
          announce(said);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        if (wave.making !== making) return;
        stop(wave, false);
        const said = "No cycle could be made of " + name + ": the page's worker stopped (most likely the " +
          "browser gave it no more memory).";
        box.append(element("p", "error", said));
        announce(said);
      };
    }

    // The browser's own decoder, for what the worker could not take apart:
    // decoded at the container's rate where the worker found it, handed
    // over a piece at a time.
    async function decodeHere(wave, making, rate) {
      const worker = making.worker;
      const id = wave.id;
      try {
        const data = await wave.file.arrayBuffer();
        let context = null;
        try {
          context = new OfflineAudioContext(1, 1, rate > 0 ? rate : FALLBACK_RATE);
        } catch (error) {
          context = new OfflineAudioContext(1, 1, FALLBACK_RATE); // a rate this browser does not take
        }
        const audio = await context.decodeAudioData(data);
        if (wave.making !== making) return;
        worker.postMessage({ type: "pieces", id: id, rate: audio.sampleRate, channels: audio.numberOfChannels });
        for (let at = 0; at < audio.length; at += PIECE) {
          const frames = Math.min(PIECE, audio.length - at);
          const planes = [];
          for (let c = 0; c < audio.numberOfChannels; ++c) {
            const plane = new Float32Array(frames);
            audio.copyFromChannel(plane, c, at);
            planes.push(plane);
          }
          worker.postMessage({ type: "piece", id: id, planes: planes, frames: frames }, planes.map((p) => p.buffer));
          await new Promise((resolve) => setTimeout(resolve, 0));
          if (wave.making !== making) return;
        }
        worker.postMessage({ type: "pieces-end", id: id });
      } catch (error) {
        const reason = (error && (error.message || error.name)) || String(error);
        worker.postMessage({ type: "pieces-failed", id: id,
          message: "This browser cannot decode " + wave.file.name + " as sound (" + reason + "), so no cycle " +
            "can be made of it here." });
      }
    }

    // The worker's result: a card for the cycle, or a word of why there is none.
    function made(wave, choice, result) {
      const name = wave.file.name;
      const box = wave.cycleBox;
      const what = choice === "mix" ? name : "the " + choice + " channel of " + name;
      const notes = [];
      const kind = result.kind ? article(result.kind) + result.kind + " file" : "a sound";
      if (result.short) {
        notes.push(name + " is cut short: it ends before the end that its " + (result.kind || "") +
          " header gives, so only the sound up to there (" + result.frames + " samples) was read.");
      }
      const rateWords = result.resampled && result.containerRate > 0
        ? "the browser decoded it at " + result.rate + " Hz where its header gives " + result.containerRate +
          " Hz, and the cycle is counted at " + result.rate + " Hz"
        : result.resampled
        ? "its own rate was not found in it, so the browser resampled it to " + result.rate +
          " Hz, and the cycle is counted at that rate"
        : result.kind && result.kind.includes("Opus")
          ? "Opus is always decoded at 48000 Hz" + (result.madeAt && result.madeAt !== 48000
            ? " (the sound was " + result.madeAt + " Hz before it was encoded)" : "")
          : "the rate in the file itself";
      for (const text of notes) {
        box.append(element("p", "short-note", text));
      }
      if (result.cancels) {
        const cancels = element("div", "cancels");
        cancels.append(element("p", "", "The channels of " + name + " cancel in the mix (they are out of " +
          "phase): its mono sound is much quieter than each channel. Take one channel alone:"));
        for (const side of ["left", "right"]) {
          const take = button("take-" + side, "Use the " + side + " channel", "of " + name);
          take.addEventListener("click", () => makeCycle(wave, side));
          cancels.append(take);
        }
        box.append(cancels);
        announce("The channels of " + name + " cancel in the mix: the left or the right channel can be taken alone");
      }
      if (!result.cycle) {
        const said = "No cycle found in " + what + ": the chart's reading finds no steady repetition in its " +
          result.frames + " samples at " + result.rate + " Hz, so nothing was cut. Noise, a pitch that " +
          "wanders, or a sound too long to be one cycle gives no reading.";
        box.append(element("p", "no-cycle", said));
        announce(said);
        for (const text of notes) announce(text);
        return;
      }
      const reading = result.reading;
      // Where the chart's reading finds many cycles, the cycle is the one its
      // maker makes of the whole note, as fdswave-chart --cycle makes it: the
      // form's 64 levels, each sample at the centre of its step, at the rate
      // that plays them at the note's pitch. A sound short enough to be one
      // cycle is taken whole.
      const madeOfNote = !result.whole && Array.isArray(reading.made_levels) && reading.made_levels.length === 64;
      const cycle = madeOfNote ? Int16Array.from(reading.made_levels, (level) => (level - 32) * 1024 + 512)
        : new Int16Array(result.cycle);
      const rate = madeOfNote && reading.made_rate > 0 ? reading.made_rate : result.rate;
      const raised = madeOfNote ? { samples: cycle, gain: 1, peak: 0, made: true } : fullScale(cycle);
      const file = wavFile(raised.samples, rate, cycleName(name));
      // Its card names the cycle's note, where Play starts.
      const card = page.addFiles([file], null, { cycleOf: name, note: result.whole ? "" : reading.note })[0];
      const from = element("p", "cut-note");
      const described = element("p", "made-from");
      described.textContent = "Made from " + name + ", " + kind + ": " + result.frames + " samples of " +
        result.channels + (result.channels === 1 ? " channel" : " channels") + " at " + result.rate + " Hz (" +
        rateWords + "), " + (result.by === "read" ? "read by this page" : "decoded by this browser") +
        (choice !== "mix" ? ", its " + choice + " channel alone" : result.channels > 1 ? " and mixed to mono" : "") +
        ".";
      const download = element("a", "button download-cycle");
      download.setAttribute("role", "button");
      const level = element("p", "level-note");
      const keep = button("keep-level", "", "of " + file.name);
      const header = card.item.querySelector("header");
      header.after(from, described, level);
      for (const text of notes) described.after(element("p", "short-note", text));
      let kept = false;
      const show = () => {
        const samples = kept ? cycle : raised.samples;
        const made = wavFile(samples, rate, file.name);
        if (download.href.startsWith("blob:")) URL.revokeObjectURL(download.href);
        download.href = URL.createObjectURL(made);
        download.download = made.name;
        download.textContent = "Download " + made.name;
        level.textContent = "";
        const peak = "its peak was " + raised.peak + " of 32767";
        if (raised.made) {
          level.append("It uses all 64 steps of the table, each sample in the middle of its step.");
        } else if (raised.gain === 1) {
          level.append("It is at full scale already (" + peak + ").");
        } else if (kept) {
          level.append("Kept at the level it had (" + peak + "), as asked. ");
          keep.querySelector(".label").textContent = "Raise it to full scale";
          level.append(keep);
        } else {
          level.append("Raised to full scale, so that the table uses its 64 steps: " + peak + ", so it was " +
            "multiplied by " + raised.gain.toFixed(2) + " (+" + (20 * Math.log10(raised.gain)).toFixed(1) + " dB). ");
          keep.querySelector(".label").textContent = "Keep the level as it was";
          level.append(keep);
        }
        return made;
      };
      keep.addEventListener("click", () => {
        kept = !kept;
        const made = show();
        page.replaceFile(card, made);
        keep.focus();
        announce(kept ? made.name + " is kept at its own level and converted again"
          : made.name + " is raised to full scale and converted again");
      });
      show();
      const cyclesWords = madeOfNote
        ? "One cycle made of the whole note of " + what + ": its harmonics 1 to 31 at their levels over its " +
          "steady part, nothing above the 31st, in 64 samples at " + rate + " Hz (which play at its pitch), where " +
          "the chart's reading finds about " + reading.cycles + " cycles in its " + result.frames + " samples at " +
          result.rate + " Hz: " + pitchWords(reading) + ". " +
          (result.cycle ? "The exact cut of one cycle is from sample " + result.start + " (" +
            seconds(result.start, result.rate) + ") on, " + result.cycle.length + " samples long. " : "")
        : result.whole
        ? "The whole of " + what + ", " + cycle.length + " samples (" + seconds(cycle.length, result.rate) +
          ") at " + result.rate + " Hz, taken as one cycle: the chart's reading finds no repetition in it, " +
          "and it is short enough to be one. "
        : "One cycle of " + what + ", cut from sample " + result.start + " (" + seconds(result.start, result.rate) +
          ") on, " + cycle.length + " samples (" + seconds(cycle.length, result.rate) + ") long, where the " +
          "chart's reading finds about " + reading.cycles + " cycles in its " + result.frames + " samples at " +
          result.rate + " Hz: " + pitchWords(reading) + ". ";
      from.append(cyclesWords, download);
      card.cut = { start: result.start, period: cycle.length, whole: result.whole, made: madeOfNote };
      // Play lets the made cycle be heard after the note's own cycle.
      if (madeOfNote && result.cycle && reading.hz > 0) {
        card.compare = { cut: new Int16Array(result.cycle), rate: result.rate, hertz: reading.hz };
      }
      announce(madeOfNote
        ? file.name + ": one cycle of 64 samples made of the whole note of " + what
        : result.whole
        ? file.name + ": the whole of " + what + " taken as one cycle of " + cycle.length + " samples"
        : file.name + ": one cycle of " + cycle.length + " samples cut from sample " + result.start);
      for (const text of notes) announce(text);
    }

    return { offerForSound: offerForSound, offerForReport: offerForReport, offerForCycles: offerForCycles,
             stop: stop, describe: describe, pitchWords: pitchWords, refusedForFormat: refusedForFormat };
  }

  return { create: create, fullScale: fullScale };
})();
