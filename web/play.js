// Lets a converted wave be heard as the Famicom Disk System's wave channel
// plays it: the 64 entries, each held as one step, over and over, at a chosen
// note, through Web Audio. Nothing smooths the steps: every frame of the
// sound is one entry's level, computed here, and played at the context's own
// rate (a browser's resampling or a PeriodicWave would round the steps off).
var FdswavePlay = (function () {
  "use strict";

  // The rate of the page's AudioContext: high enough that every entry of a
  // note up to C7 lasts a frame or more (64 x 2093 Hz < 192000); the browser
  // takes it down to the sound card's rate with its own resampler.
  const RATE = 192000;
  // The level of the loudest entry, full scale being 1.
  const VOLUME = 0.25;
  const NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];
  const LOWEST = 24; // C1, as a MIDI note number
  const HIGHEST = 96; // C7
  const A4 = 69;

  function frequency(note) {
    return 440 * Math.pow(2, (note - A4) / 12);
  }

  function noteName(note) {
    return NAMES[note % 12] + (Math.floor(note / 12) - 1);
  }

  // The picker's note for a note named on a card ("A3", "C#5"): that note,
  // or where it lies outside C1 to C7, the same note in the nearest octave
  // inside; null for no name.
  function noteOf(name) {
    const match = /^([A-G]#?)(-?\d+)$/.exec(name || "");
    if (!match || !NAMES.includes(match[1])) return null;
    let note = NAMES.indexOf(match[1]) + 12 * (Number(match[2]) + 1);
    while (note < LOWEST) note += 12;
    while (note > HIGHEST) note -= 12;
    return note;
  }

  // The 64 entries of a definition's text, "@FM00 = { 00 01 … }".
  function entriesOf(text) {
    const inside = /\{([^}]*)\}/.exec(text);
    const entries = inside ? inside[1].trim().split(/\s+/).map(Number) : [];
    return entries.length === 64 && entries.every((e) => e >= 0 && e <= 63) ? entries : null;
  }

  // Whether the entries make a sound: a table of one level throughout (the
  // table of silence, or of a single sample) is a flat line, which the
  // channel plays as no sound at all.
  function sounds(entries) {
    return entries.some((entry) => entry !== entries[0]);
  }

  // An entry's level: 0 to 63 around the middle, so that the wave has no
  // offset.
  function level(entry) {
    return ((entry - 31.5) / 31.5) * VOLUME;
  }

  // A loop of `frames` frames holding `cycles` whole cycles, as near to
  // `hertz` at `rate` as a loop of about a second or less comes (for A4 at
  // 192 kHz: 11 cycles in 4800 frames, exactly 440 Hz).
  function loopShape(rate, hertz) {
    let best = { cycles: 1, frames: Math.max(1, Math.round(rate / hertz)), error: Infinity };
    for (let cycles = 1; cycles <= Math.ceil(hertz); ++cycles) {
      const frames = Math.round((cycles * rate) / hertz);
      const error = Math.abs((cycles * rate) / frames - hertz) / hertz;
      if (error < best.error) best = { cycles: cycles, frames: frames, error: error };
      if (error < 1e-9) break;
    }
    return best;
  }

  // Plays `entries` at `hertz` into `destination` of `context` from now on,
  // looped: the sound of frame n is the level of entry floor(64 n hertz /
  // rate) mod 64, with no step between. Returns the source node (stop it to
  // end the sound).
  function connectWave(context, entries, hertz, destination) {
    const { cycles, frames } = loopShape(context.sampleRate, hertz);
    const buffer = context.createBuffer(1, frames, context.sampleRate);
    const data = buffer.getChannelData(0);
    const levels = entries.map(level);
    for (let n = 0; n < frames; ++n) {
      data[n] = levels[Math.floor((64 * cycles * n) / frames) % 64];
    }
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(destination);
    source.start();
    return source;
  }

  // `seconds` of `entries` at `hertz`, rendered offline as the page plays
  // them: the samples, at RATE.
  async function render(entries, hertz, seconds) {
    const context = new OfflineAudioContext(1, Math.round(RATE * seconds), RATE);
    connectWave(context, entries, hertz, context.destination);
    const rendered = await context.startRendering();
    return rendered.getChannelData(0);
  }

  // --- The page's side --------------------------------------------------------
  // `page`: { element, announce } of the page (web/app.js).
  let instance = null;
  function create(page) {
    const { element, announce } = page;
    let context = null;
    let playing = null; // { wave, source, gain, note }

    function audioContext() {
      if (!context) {
        try {
          context = new AudioContext({ sampleRate: RATE });
        } catch (error) {
          context = new AudioContext(); // a browser that keeps its own rate
        }
      }
      if (context.state === "suspended") context.resume();
      return context;
    }

    // The button says what it does next: Play, or Stop while it plays.
    function setPlaying(wave, on) {
      const toggle = wave.item.querySelector("button.play");
      if (!toggle) return;
      toggle.querySelector(".label").textContent = on ? "Stop" : "Play";
      toggle.classList.toggle("playing", on);
    }

    // Ends the sound, if `wave` (or, with no wave, any) plays; a short fade
    // keeps the end from clicking. Then the context is suspended: it holds
    // the sound card no longer.
    function silence(wave, quietly) {
      if (!playing || (wave && playing.wave !== wave)) return;
      const { source, gain } = playing;
      const now = context.currentTime;
      gain.gain.setTargetAtTime(0, now, 0.005);
      source.stop(now + 0.05);
      setPlaying(playing.wave, false);
      if (!quietly) announce(playing.wave.file.name + " stopped");
      playing = null;
      source.onended = () => {
        if (!playing && context.state === "running") context.suspend();
      };
    }

    function start(wave, entries, note) {
      silence(null, true);
      const audio = audioContext();
      const gain = audio.createGain();
      gain.connect(audio.destination);
      const source = connectWave(audio, entries, frequency(note), gain);
      playing = { wave: wave, source: source, gain: gain, note: note };
      setPlaying(wave, true);
      announce("Playing " + wave.file.name + " at " + noteName(note) + " (" +
        frequency(note).toFixed(1) + " Hz)");
    }

    // A Play button and a note picker below a converted wave's definition,
    // set to the note its card names (`wave.note`, as "A3"), else A4; none
    // for a table that makes no sound.
    function attach(wave, box) {
      const entries = entriesOf(wave.text);
      if (!entries || !sounds(entries)) return;
      const chosen = noteOf(wave.note) || A4;
      const name = wave.file.name;
      const controls = element("div", "play-controls");
      const toggle = element("button", "play");
      toggle.type = "button";
      toggle.append(element("span", "play-icon"), element("span", "label", "Play"),
        element("span", "visually-hidden", " " + name));
      toggle.querySelector(".play-icon").setAttribute("aria-hidden", "true");
      const picker = element("select", "note");
      picker.id = "note-" + wave.id;
      for (let note = LOWEST; note <= HIGHEST; ++note) {
        const option = element("option", "", noteName(note) + " · " + frequency(note).toFixed(1) + " Hz");
        option.value = String(note);
        option.selected = note === chosen;
        picker.append(option);
      }
      const caption = element("label", "", "Note");
      caption.htmlFor = picker.id;
      caption.append(element("span", "visually-hidden", " of " + name));
      controls.append(toggle, caption, picker);
      box.append(controls);
      toggle.addEventListener("click", () => {
        if (playing && playing.wave === wave) silence(wave);
        else start(wave, entries, Number(picker.value));
      });
      // A new note while it plays: on at once at that pitch.
      picker.addEventListener("change", () => {
        picker.dataset.picked = "yes";
        if (playing && playing.wave === wave) start(wave, entries, Number(picker.value));
      });
    }

    // The note that `wave`'s card names, once it is known (the chart's
    // reading comes after the definition): Play starts there, unless a note
    // was picked already or it plays already.
    function nameNote(wave, name) {
      wave.note = name;
      const picker = wave.item.querySelector("select.note");
      const note = noteOf(name);
      if (!picker || picker.dataset.picked || note === null || (playing && playing.wave === wave)) return;
      picker.value = String(note);
    }

    // What sounds now, for the page's test: null, or the file, note and the
    // context's state.
    function state() {
      return playing
        ? { name: playing.wave.file.name, note: noteName(playing.note), hertz: frequency(playing.note),
            context: context.state, rate: context.sampleRate }
        : null;
    }

    // The audio context's state ("none" before any Play), for the page's test.
    function contextState() {
      return context ? context.state : "none";
    }

    instance = { attach: attach, nameNote: nameNote, silence: silence, state: state, contextState: contextState };
    return instance;
  }

  return {
    create: create,
    RATE: RATE,
    VOLUME: VOLUME,
    entriesOf: entriesOf,
    sounds: sounds,
    noteOf: noteOf,
    frequency: frequency,
    render: render,
    connectWave: connectWave,
    state: () => (instance ? instance.state() : null),
    contextState: () => (instance ? instance.contextState() : "none"),
  };
})();
