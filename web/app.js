// The page: converts the chosen or dropped files in the order shown, by
// running the converter's own main (compiled to WebAssembly) on each in a
// worker, draws each wave with the chart command's main, says what a sound
// file is that the converter cannot take directly (and makes one cycle of it,
// web/one_cycle.js), and explains each refusal from the table of reports.
// Nothing leaves the page: the files are read here, where they are, a part at
// a time.
(function () {
  "use strict";

  const reports = parseReports(window.FDSWAVE_REPORTS_TSV || "");
  const waves = []; // { id, file, item, state, text, status } in the order shown
  let nextId = 1;

  const input = document.getElementById("files");
  const choose = document.getElementById("choose");
  const list = document.getElementById("waves");
  const log = document.getElementById("log");
  const combined = document.getElementById("combined");
  // Making one cycle of a sound (web/one_cycle.js) and hearing a wave (web/play.js).
  const oneCycle = FdswaveOneCycle.create({ element, button, announce, addFiles, newWorker, replaceFile, shellWord });
  const play = FdswavePlay.create({ element, announce });

  // checkpoint -> { message, meaning, fix }
  function parseReports(tsv) {
    const table = new Map();
    const lines = tsv.split("\n").filter((line) => line !== "");
    if (lines[0] !== "checkpoint\tmessage\tmeaning\tfix") {
      return table;
    }
    for (const line of lines.slice(1)) {
      const [checkpoint, message, meaning, fix] = line.split("\t");
      table.set(checkpoint, { message: message, meaning: meaning, fix: fix });
    }
    return table;
  }

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // A button whose visible word is `label` and whose name for a screen reader
  // goes on with `more` (the file it acts on).
  function button(className, label, more) {
    const node = element("button", className);
    node.type = "button";
    node.append(element("span", "label", label), element("span", "visually-hidden", " " + more));
    return node;
  }

  // Said by screen readers, in order; the last few lines are kept.
  function announce(text) {
    log.append(element("p", "", text));
    while (log.childElementCount > 20) log.firstElementChild.remove();
  }

  function formatSize(bytes) {
    const units = ["bytes", "KiB", "MiB", "GiB"];
    let unit = 0;
    while (bytes >= 1024 && unit < units.length - 1) {
      bytes /= 1024;
      ++unit;
    }
    return (unit ? bytes.toFixed(1) : String(bytes)) + " " + units[unit];
  }

  // --- The workers ------------------------------------------------------------
  // Two workers: one converts, one draws, so that no chart (a large file's
  // takes seconds) holds back the definitions of the files after it. Each is
  // handed one file at a time, so that a file removed while it waits is never
  // read; stopping the file that runs ends its worker (its memory goes with
  // it), and the next file gets a new one.
  let workerUrl = null;
  let compiledModules = null; // the first worker's, for the later ones
  // The converting worker takes the waiting files; the drawing one, the
  // converted files whose charts wait.
  const converting = { worker: null, ready: false, active: null, takes: "waiting", steps: ["convert"] };
  const drawing = { worker: null, ready: false, active: null, takes: "charting", steps: ["chart"] };
  const lanes = [converting, drawing];

  function workerSource() {
    if (!workerUrl) {
      const source = "(" + fdswaveWorker.toString() + ")();";
      workerUrl = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    }
    return workerUrl;
  }

  // A worker of its own for making one cycle of a sound, which says "ready"
  // when it can take the sound.
  function newWorker() {
    const worker = new Worker(workerSource());
    worker.postMessage({ type: "start", modules: compiledModules, warm: false });
    return worker;
  }

  function startWorker(lane) {
    lane.ready = false;
    const worker = new Worker(workerSource());
    lane.worker = worker;
    worker.onmessage = (event) => receive(lane, event.data);
    // The converting worker reads each file ahead with workers of its own.
    worker.postMessage({ type: "start", modules: compiledModules, reads: lane === converting });
    // The worker itself failed (out of memory, most likely): the file it ran
    // fails, the others go on in a new one.
    worker.onerror = (event) => {
      event.preventDefault();
      const wave = lane.active;
      stopWorker(lane);
      if (wave) fail(wave, "the page's converter stopped: most likely the browser gave it no more memory " +
        "(close other tabs and try again, or use the fdswave command)");
      pump();
    };
  }

  // Ends a worker and gives its memory back; a new one waits for the next
  // file.
  function freshWorker(lane) {
    stopWorker(lane);
    try {
      startWorker(lane);
    } catch (error) {
      lane.worker = null;
    }
  }

  function stopWorker(lane) {
    if (lane.worker) lane.worker.terminate();
    lane.worker = null;
    lane.ready = false;
    lane.active = null;
  }

  function laneOf(wave) {
    return lanes.find((lane) => lane.active === wave);
  }

  function pump() {
    for (const lane of lanes) {
      const next = waves.find((wave) => wave.state === lane.takes);
      if (!next) continue;
      if (!lane.worker) {
        try {
          startWorker(lane);
        } catch (error) {
          for (const wave of waves.filter((w) => w.state === lane.takes)) {
            fail(wave, "this browser does not let the page start its converter (it may block workers " +
              "for pages opened from disk): serve the page from a web server, or use the fdswave command");
          }
          continue;
        }
      }
      if (!lane.ready || lane.active) continue;
      lane.active = next;
      next.state = lane === converting ? "running" : "drawing";
      if (lane === converting) setProgress(next, "Reading", 0, next.size);
      next.item.querySelector(".stop").hidden = false;
      lane.worker.postMessage({ id: next.id, file: next.file, size: next.size, steps: lane.steps });
    }
  }

  function receive(lane, message) {
    if (message.type === "ready") {
      lane.ready = true;
      compiledModules = message.modules;
      pump();
      return;
    }
    const wave = waves.find((w) => w.id === message.id);
    try {
      if (message.type === "failed" && message.id === null) {
        // The worker could not start: the files it would take fail; a file
        // added later tries a new one.
        stopWorker(lane);
        for (const w of waves.filter((w) => w.state === lane.takes)) {
          fail(w, "the page's converter did not start: " + message.message);
        }
      } else if (!wave) {
        // A file removed meanwhile.
      } else if (message.type === "progress") {
        const step = message.step === "chart" ? "Drawing" : "Reading";
        setProgress(wave, step, message.done, message.total);
      } else if (message.type === "converted") {
        showResult(wave, message.text, message.status, message.sound);
      } else if (message.type === "chart") {
        showChart(wave, message);
      } else if (message.type === "failed") {
        fail(wave, message.message);
      }
    } catch (error) {
      if (wave) fail(wave, "the page could not show the result: " + ((error && error.message) || error));
    }
    if (message.type === "done" && lane.active && lane.active.id === message.id) {
      if (wave && wave.state === "running" && wave.status === 0) {
        // Its chart waits for the drawing worker.
        wave.state = "charting";
      } else if (wave && (wave.state === "running" || wave.state === "drawing")) {
        wave.state = wave.status === null ? "failed" : "done";
        settle(wave);
      }
      lane.active = null;
      // A worker that holds a large memory is ended, which gives it back.
      if (message.restart) freshWorker(lane);
      pump();
    }
  }

  // --- A file's card ----------------------------------------------------------
  // `folders`: those of `files` that are known to be folders (a drop says
  // so), each with what to say of it. `extra`: more of each wave's fields
  // (cycleOf: the name of the sound that a cycle was made of).
  function addFiles(files, folders, extra) {
    const added = [];
    for (const file of files) {
      // The size as chosen: a file deleted later shows 0 to the worker.
      const wave = { id: nextId++, file: file, size: file.size, item: null, state: "waiting", text: null,
                     status: null, ...extra };
      added.push(wave);
      const item = element("li", "wave pending");
      const header = element("header");
      const heading = element("h3", "", file.name);
      heading.id = "wave-" + wave.id;
      item.setAttribute("aria-labelledby", heading.id);
      const stop = button("stop", "Stop", file.name);
      stop.hidden = true;
      const remove = button("remove", "Remove", file.name);
      header.append(element("span", "number"), heading, element("span", "verdict"), stop, remove);
      const state = element("div", "state");
      state.append(element("span", "state-text", "Waiting…"));
      item.append(header, state);
      list.append(item);
      wave.item = item;
      waves.push(wave);
      stop.addEventListener("click", () => stopWave(wave));
      remove.addEventListener("click", () => removeWave(wave));
      if (folders && folders.has(file)) {
        fail(wave, folders.get(file));
        item.querySelector(".verdict").textContent = "folder";
      }
    }
    refresh();
    pump();
    return added;
  }

  function setProgress(wave, step, done, total) {
    const state = wave.item.querySelector(".state");
    if (!state) return;
    let bar = state.querySelector("progress");
    if (!bar) {
      bar = element("progress");
      bar.setAttribute("aria-label", "Progress of " + wave.file.name);
      state.prepend(bar);
    }
    bar.max = Math.max(total, 1);
    bar.value = Math.min(done, bar.max);
    state.querySelector(".state-text").textContent =
      step + "… " + formatSize(done) + " of " + formatSize(total);
  }

  // The body that takes the place of the card's waiting line.
  function body(wave) {
    const state = wave.item.querySelector(".state");
    const node = element("div", "body");
    if (state) state.replaceWith(node);
    else wave.item.querySelector(".body").replaceWith(node);
    return node;
  }

  // Converts `wave` anew as `file` (a cycle kept at its level, or raised):
  // whatever runs for it stops, and it waits for its turn again.
  function replaceFile(wave, file) {
    play.silence(wave, true);
    const lane = laneOf(wave);
    if (lane) freshWorker(lane);
    wave.file = file;
    wave.size = file.size;
    wave.state = "waiting";
    wave.status = null;
    wave.text = null;
    const state = element("div", "state");
    state.append(element("span", "state-text", "Waiting…"));
    const old = wave.item.querySelector(".body") || wave.item.querySelector(".state");
    old.replaceWith(state);
    wave.item.classList.remove("converted", "refused", "sound");
    wave.item.classList.add("pending");
    wave.item.querySelector(".verdict").textContent = "";
    refresh();
    pump();
  }

  // How many of the 64 steps a table uses, and for a quiet wave how to raise
  // it: the words of the chart module's reading. A table of one level is the
  // table of silence or of a single sample: no raise gives it a shape, and it
  // sounds as nothing (so it has no Play). Make one cycle is named only where
  // the card offers it (`cycles`: the reading of a file of many cycles).
  function stepsNote(reading, cycles) {
    const note = element("p", "steps");
    note.append("Uses " + reading.steps_words + ".");
    if (reading.steps_used === 1) {
      note.append(" Every entry is " + reading.table_low + ": a flat line, which sounds as nothing, so there is " +
        "nothing to play. The file is silent, or holds too few samples to make a wave (a file of one sample), " +
        "and no raise gives it a shape: choose or export a file that holds the sound itself.");
    } else if (reading.quiet) {
      note.append(" A quiet wave: its peak is well below full scale, so the table is flatter than it could be. " +
        "Raise it first: " + (cycles ? "Make one cycle raises the cycle it makes, or " : "") + "this line for " +
        shellName() + " does: ",
        element("code", "", onWindows ? reading.raise_line_cmd : reading.raise_line_posix));
    }
    return note;
  }

  function showResult(wave, text, status, sound) {
    wave.text = text;
    wave.status = status;
    const node = body(wave);
    const name = wave.file.name;
    if (status === 0) {
      const box = element("div", "definition-box");
      const pre = element("pre", "definition", text);
      pre.tabIndex = 0; // it may scroll sideways on a narrow screen
      pre.setAttribute("role", "region");
      pre.setAttribute("aria-label", "Definition of " + name);
      const copy = button("copy", "Copy", name);
      copy.addEventListener("click", () =>
        copyText(lineEnds(numberedText(wave)), copy, name + " as " + numbered().get(wave)));
      box.append(pre, copy);
      play.attach(wave, box);
      copy.after(waveDownload(wave));
      const figure = element("figure", "chart");
      figure.append(element("p", "hint", "Drawing…"));
      node.append(box, figure);
      wave.item.classList.add("converted");
    } else if (sound && !sound.noSound && oneCycle.refusedForFormat(text)) {
      // A sound file: what it is and Make one cycle first; the command
      // line's way folded below.
      wave.item.querySelector(".verdict").textContent = "sound file";
      node.append(element("p", "what", name + " is " + oneCycle.describe(sound) +
        ". The converter takes 16-bit mono PCM WAV only."));
      oneCycle.offerForSound(wave, node);
      const fold = element("details", "command-line");
      fold.append(element("summary", "", "Or at the command line: the converter's report and its fix"),
                  element("pre", "report", text), explanation(text, name));
      node.append(fold);
      wave.item.classList.add("sound");
    } else {
      wave.item.querySelector(".verdict").textContent = "refused";
      node.append(element("pre", "report", text), explanation(text, wave.file.name));
      oneCycle.offerForReport(wave, node, text, sound);
      wave.item.classList.add("refused");
    }
    wave.item.classList.remove("pending");
    refresh();
    if (status === 0) {
      announce(name + " converted as " + wave.item.querySelector(".number").textContent);
    } else if (wave.item.classList.contains("sound")) {
      announce(name + " is " + oneCycle.describe(sound) + ": Make one cycle makes a wave of it");
    } else {
      announce(name + " refused: " + shortReason(text));
    }
  }

  function showChart(wave, message) {
    const figure = wave.item.querySelector(".chart");
    if (!figure) return;
    figure.textContent = "";
    if (message.status !== 0) {
      figure.append(element("pre", "chart-report", message.report));
      return;
    }
    // The chart command's image as it drew it, inside an image of the page's
    // own: a screen reader hears what it shows in a sentence, not its title
    // and its labels' bare numbers. It may scroll sideways on a narrow screen
    // (its text stays readable), so it takes the focus.
    const svg = new DOMParser().parseFromString(message.svg, "image/svg+xml").documentElement;
    // The reading, as the chart module gave it to the worker.
    const reading = message.reading && message.reading.form === 1 ? message.reading : null;
    const cycles = reading && reading.cycles > 0 && !wave.cycleOf ? reading : null;
    // Play starts at the note that the card names.
    if (cycles && cycles.note) play.nameNote(wave, cycles.note);
    const box = wave.item.querySelector(".definition-box");
    if (reading && box && !box.querySelector(".steps")) box.append(stepsNote(reading, cycles));
    const image = element("div", "chart-image");
    image.setAttribute("role", "img");
    image.tabIndex = 0;
    image.setAttribute("aria-label", "Chart of " + wave.file.name +
      ": its samples as a line, and the 64 table entries as steps" +
      (cycles ? "; it holds about " + cycles.cycles + " cycles, not one" : ""));
    const picture = element("div");
    picture.setAttribute("aria-hidden", "true");
    picture.append(document.importNode(svg, true));
    image.append(picture);
    figure.append(image);
    // The reading of a file of many cycles, as text, and the lines that make
    // one cycle of the whole note and cut one out, in the words of this
    // visitor's shell.
    if (cycles) {
      announce(wave.file.name + " holds about " + cycles.cycles + " cycles, not one: its 64 entries squeeze all of them");
      const note = element("figcaption", "cycles");
      note.append(
        "This file holds about " + cycles.cycles + " cycles, not one: the table squeezes all of them into its " +
          "64 entries. One cycle is about " + cycles.period + " samples long (" + cycles.pitch_words +
          "). This line for " + shellName() + " makes one of the whole note, its harmonics at their levels: ",
        element("code", "", onWindows ? cycles.cycle_line_cmd : cycles.cycle_line_posix),
        " The exact cut of one cycle as it stands: ",
        element("code", "", onWindows ? cycles.cut_line_cmd : cycles.cut_line_posix)
      );
      figure.append(note);
      oneCycle.offerForCycles(wave, note);
    }
  }

  function fail(wave, message) {
    const text = "Cannot convert " + wave.file.name + ": " + message;
    if (wave.status === 0) {
      // Converted; only its drawing failed.
      wave.state = "done";
      const figure = wave.item.querySelector(".chart");
      figure.textContent = "";
      figure.append(element("p", "error", text));
      settle(wave);
      return;
    }
    wave.state = "failed";
    wave.status = null;
    const node = body(wave);
    wave.item.querySelector(".verdict").textContent = "not read";
    node.append(element("p", "error", text));
    wave.item.classList.remove("pending");
    wave.item.classList.add("refused");
    settle(wave);
    refresh();
    announce(wave.file.name + " not converted: " + message);
  }

  function settle(wave) {
    const stop = wave.item.querySelector(".stop");
    // A keyboard user on Stop when the file ends stays on the card: on its
    // Copy if it converted, else on its Remove.
    if (stop && document.activeElement === stop) {
      (wave.item.querySelector(".copy") || wave.item.querySelector(".remove")).focus();
    }
    if (stop) stop.hidden = true;
    const hint = wave.item.querySelector(".chart .hint");
    if (hint) hint.textContent = "Not drawn.";
  }

  function stopWave(wave) {
    play.silence(wave);
    if (!["running", "charting", "drawing"].includes(wave.state)) return;
    const lane = laneOf(wave);
    if (lane) stopWorker(lane);
    if (wave.status === 0) {
      // Converted already: only its drawing stops.
      wave.state = "done";
      settle(wave);
      wave.item.querySelector(".remove").focus();
      pump();
      return;
    }
    wave.state = "stopped";
    wave.status = null;
    const node = body(wave);
    wave.item.classList.remove("pending");
    wave.item.classList.add("refused");
    wave.item.querySelector(".verdict").textContent = "stopped";
    node.append(element("p", "hint", "Stopped before it was converted."));
    settle(wave);
    refresh();
    announce(wave.file.name + " stopped");
    wave.item.querySelector(".remove").focus();
    pump();
  }

  function removeWave(wave) {
    const index = waves.indexOf(wave);
    play.silence(wave, true);
    oneCycle.stop(wave, false);
    const lane = laneOf(wave);
    if (lane) stopWorker(lane);
    wave.state = "removed";
    waves.splice(index, 1);
    wave.item.remove();
    refresh();
    // Focus stays where the card was: on the next card, or the one before.
    const neighbour = waves[index] || waves[index - 1];
    (neighbour ? neighbour.item.querySelector(".remove") : choose).focus();
    announce(wave.file.name + " removed");
    pump();
  }

  // What a report means and how to fix it, from the table of reports; a fix
  // with a command line says which shell it is written for.
  function explanation(report, name) {
    const row = reportRow(report);
    const list = element("dl", "explanation");
    if (row) {
      list.append(element("dt", "", "What it means"), element("dd", "meaning", row.meaning));
      list.append(element("dt", "", "How to fix it"), element("dd", "fix", fixFor(row.fix, name)));
      if (/input(-cycle)?\.wav/.test(row.fix)) {
        list.append(element("dd", "shell", "Its command lines are written for " + shellName() + "."));
      }
      // The page cannot see the folder: the line itself refuses a taken name.
      if (/sox --no-clobber |ffmpeg -n /.test(row.fix)) {
        list.append(element("dd", "guard", "None of them replaces a file: where the new file's name is taken " +
          "already, sox and ffmpeg refuse (at a terminal sox asks first, and keeps the file unless told y); " +
          "move or rename that file, or give the new one a name of your own."));
      }
    }
    return list;
  }

  // A fix for the file `name`: the table's stand-ins input.wav and
  // input-cycle.wav as the file's own name and the new file's beside it, so
  // that no fix writes over the file it reads.
  function fixFor(fix, name) {
    const dot = name.lastIndexOf(".");
    const cycle = (dot > 0 ? name.slice(0, dot) : name) + "-cycle.wav";
    return fix.replace(/input(-cycle)?\.wav/g, (_, isCycle) => shellWord(isCycle ? cycle : name));
  }

  // The visitor's platform: command lines for cmd on Windows, for a POSIX
  // shell elsewhere.
  const onWindows = /^Win/.test(navigator.platform ||
    (navigator.userAgentData && navigator.userAgentData.platform) || "");

  function shellName() {
    return onWindows ? "cmd on Windows" : "a POSIX shell (Terminal on macOS, Linux)";
  }

  // A name as one shell word: as it stands; ./ before a name that starts with
  // -. For cmd, in double quotes (a Windows name holds no double quote). For a
  // POSIX shell, as the chart command writes it: in double quotes where both
  // a POSIX shell and cmd read it alike there, or in POSIX single quotes.
  function shellWord(name) {
    const word = name.startsWith("-") ? "./" + name : name;
    if (/^[A-Za-z0-9._/-]+$/.test(word)) return word;
    if (onWindows) return '"' + word + '"';
    if (!/[$`\\!%"\u0000-\u001f\u007f]/.test(word)) return '"' + word + '"';
    return "'" + word.split("'").join("'\\''") + "'";
  }

  function reportRow(report) {
    const match = /^LINE_NO: (\d+)\n/.exec(report);
    return match ? reports.get(match[1]) : undefined;
  }

  // The report's meaning in a few words: its first sentence, up to its colon.
  function shortReason(report) {
    const row = reportRow(report);
    if (!row) return report.split("\n").slice(0, 2).join(" ").trim();
    return row.meaning.split(/\.(\s|$)/)[0].split(": ")[0];
  }

  // --- Numbers, copies and downloads -----------------------------------------
  // The converted waves are numbered @FM00, @FM01, … in the order shown, as
  // the manual's batch loop numbers them.
  function numbered() {
    let number = 0;
    const names = new Map();
    for (const wave of waves) {
      if (wave.status === 0) names.set(wave, "@FM" + String(number++).padStart(2, "0"));
    }
    return names;
  }

  function numberedText(wave) {
    return wave.text.replace(/^@FM00/, numbered().get(wave));
  }

  function combinedText() {
    let text = "";
    for (const [wave, name] of numbered()) text += wave.text.replace(/^@FM00/, name);
    return text;
  }

  function lineEnds(text) {
    const ends = document.querySelector('input[name="ends"]:checked').value;
    return ends === "crlf" ? text.replace(/\n/g, "\r\n") : text;
  }

  // The clipboard, or where it is not offered (a page served without HTTPS)
  // or refused, a selection copied; false when neither took the text. The
  // selection needs the focus for a moment: it goes back where it was.
  async function writeClipboard(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (error) {
      const focused = document.activeElement;
      const area = element("textarea", "copy-area");
      area.value = text;
      area.readOnly = true;
      area.tabIndex = -1;
      area.setAttribute("aria-hidden", "true");
      document.body.appendChild(area);
      area.focus({ preventScroll: true });
      area.select();
      let copied = false;
      try {
        copied = document.execCommand("copy");
      } catch (ignored) {
        copied = false;
      }
      area.remove();
      if (focused && focused !== document.body && focused.isConnected) focused.focus({ preventScroll: true });
      return copied;
    }
  }

  // The button says how the copy went, then its own word again, however
  // often it is clicked.
  // `what`: what was copied, for the announcement of a copy that worked.
  async function copyText(text, target, what) {
    const label = target.querySelector(".label");
    const copied = await writeClipboard(text);
    label.textContent = copied ? "Copied" : "Copy failed";
    if (copied) announce("Copied " + what);
    else announce("The browser refused the copy: select the text and copy it yourself.");
    clearTimeout(target.restoreLabel);
    target.restoreLabel = setTimeout(() => (label.textContent = "Copy"), 1500);
  }

  // A link that downloads `text()` as a file made here at the click, named
  // `name`; Space works on it as on a button (a link's Space would scroll).
  function downloadLink(link, name, text) {
    link.download = name;
    link.href = "#";
    link.setAttribute("role", "button");
    link.addEventListener("click", () => {
      if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([lineEnds(text())], { type: "text/plain" }));
    });
    link.addEventListener("keydown", (event) => {
      if (event.key === " ") {
        event.preventDefault();
        link.click();
      }
    });
    return link;
  }

  // One wave alone, numbered as in the list, as NAME.mml (lead.wav: lead.mml).
  function waveDownload(wave) {
    const name = wave.file.name.replace(/\.[^.]*$/, "") + ".mml";
    const link = element("a", "button download");
    link.append(element("span", "label", "Download"), element("span", "visually-hidden", " " + name));
    return downloadLink(link, name, () => numberedText(wave));
  }

  // The numbers, each card's box with its own number, the numbered text,
  // and which parts show: Clear whenever a card is listed.
  function refresh() {
    const names = numbered();
    for (const wave of waves) {
      wave.item.querySelector(".number").textContent = names.get(wave) || "";
      const pre = wave.item.querySelector("pre.definition");
      if (pre && wave.status === 0) pre.textContent = numberedText(wave);
    }
    const text = combinedText();
    combined.textContent = text;
    document.getElementById("waves-section").hidden = waves.length === 0;
    document.getElementById("together").hidden = text === "";
  }

  // --- Choosing and dropping --------------------------------------------------
  choose.addEventListener("click", () => input.click());
  input.addEventListener("change", () => {
    addFiles([...input.files]);
    input.value = "";
  });
  // A drop anywhere on the window takes its files.
  const hasFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes("Files");
  let dragDepth = 0;
  window.addEventListener("dragenter", (event) => {
    if (!hasFiles(event)) return;
    ++dragDepth;
    document.body.classList.add("dragging");
  });
  window.addEventListener("dragleave", () => {
    if (dragDepth > 0 && --dragDepth === 0) document.body.classList.remove("dragging");
  });
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove("dragging");
    if (!event.dataTransfer || !event.dataTransfer.files.length) return;
    // A dropped folder comes as a file that cannot be read; its entry says
    // what it is, and gives the sound files inside, which take its place.
    const entries = [...event.dataTransfer.items]
      .filter((item) => item.kind === "file" && item.webkitGetAsEntry)
      .map((item) => item.webkitGetAsEntry());
    const files = [...event.dataTransfer.files];
    const folderAt = (index) => {
      const entry = entries[index];
      return entry && entry.isDirectory && entry.name === files[index].name ? entry : null;
    };
    if (!files.some((file, index) => folderAt(index))) {
      addFiles(files);
      return;
    }
    const folders = new Map();
    Promise.all(files.map((file, index) => {
      const folder = folderAt(index);
      if (!folder) return [file];
      return wavFilesIn(folder).then(
        (found) => {
          if (found.length) announce(file.name + " is a folder: its " + found.length + " sound files are added");
          else folders.set(file, "it is a folder with no sound file in it: drop or choose sound files, or a " +
            "folder that holds them");
          return found.length ? found : [file];
        },
        () => {
          // Chromium lists a dropped folder only for a page served over HTTP(S).
          folders.set(file, "it is a folder, and the browser does not let this page look inside it: drop " +
            "or choose the .wav files inside it instead");
          return [file];
        });
    })).then((groups) => addFiles(groups.flat(), folders));
  });

  // The names of the sound files that a dropped folder's walk takes.
  const SOUND_NAME = /\.(wav|aif|aiff|aifc|flac|mp3|ogg|oga|opus|m4a|mp4|webm)$/i;

  // The sound files in a dropped folder and the folders inside it, in the
  // order of their paths.
  async function wavFilesIn(folder) {
    const found = [];
    const walk = async (directory) => {
      const reader = directory.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) return;
        for (const entry of batch) {
          if (entry.isDirectory) await walk(entry);
          else if (SOUND_NAME.test(entry.name)) found.push(entry);
        }
      }
    };
    await walk(folder);
    found.sort((a, b) => (a.fullPath < b.fullPath ? -1 : a.fullPath > b.fullPath ? 1 : 0));
    return Promise.all(found.map((entry) => new Promise((resolve, reject) => entry.file(resolve, reject))));
  }

  document.getElementById("copy-all").addEventListener("click", (event) => {
    const count = numbered().size;
    copyText(lineEnds(combinedText()), event.currentTarget,
      count === 1 ? "the converted wave" : "all " + count + " converted waves");
  });
  // The link's own click downloads: the text of that moment, as a file made here.
  downloadLink(document.getElementById("download"), "waves.mml", combinedText);

  // Clear keeps what it took away until the next Clear: Undo brings it back,
  // before any file added since. Whatever ran starts again.
  let cleared = [];
  const undo = document.getElementById("undo");
  document.getElementById("clear").addEventListener("click", () => {
    // Whatever runs or plays stops, and its memory is given back with the
    // workers.
    freshWorker(converting);
    stopWorker(drawing);
    play.silence(null, true);
    for (const wave of waves) oneCycle.stop(wave, false);
    cleared = waves.splice(0);
    for (const wave of cleared) {
      if (wave.state === "running") {
        wave.state = "waiting";
        const state = wave.item.querySelector(".state");
        state.textContent = "";
        state.append(element("span", "state-text", "Waiting…"));
      } else if (wave.state === "drawing") {
        wave.state = "charting";
      }
      wave.item.querySelector(".stop").hidden = true;
    }
    list.textContent = "";
    refresh();
    undo.hidden = false;
    const count = cleared.length === 1 ? "1 file" : cleared.length + " files";
    undo.querySelector(".visually-hidden").textContent = " the Clear of " + count;
    announce("The list is cleared: Undo, after Choose files, brings back its " + count);
    choose.focus();
  });
  undo.addEventListener("click", () => {
    waves.unshift(...cleared);
    list.prepend(...cleared.map((wave) => wave.item));
    cleared = [];
    undo.hidden = true;
    refresh();
    announce("The list is back");
    (waves[0] ? waves[0].item.querySelector(".remove") : choose).focus();
    pump();
  });

  document.getElementById("pick").hidden = false;
  // Ready for the first file before it comes; the drawing worker starts with
  // the first chart.
  freshWorker(converting);
})();
