// The page: converts the chosen or dropped .wav files in the order shown, by
// running the converter's own main (compiled to WebAssembly) on each, draws
// each wave with the chart command's main, and explains each refusal from the
// table of reports. Nothing leaves the page: the files are read here.
(function () {
  "use strict";

  // The module's memory ends at 2 GiB: a larger file cannot be held, and its
  // samples could not be stored either. Of such a file the converter is given
  // the first HEAD_BYTES, where its chunk headers are, so that a file refused
  // by its header gets the command line's report for it; one whose samples
  // the module cannot hold gets the report of a store that cannot be had.
  const MODULE_MEMORY = 2 * 1024 * 1024 * 1024;
  const HEAD_BYTES = 64 * 1024 * 1024;
  const NO_STORE = "LINE_NO: 114\n*** Can't allocate memory\n\n";

  const reports = parseReports(window.FDSWAVE_REPORTS_TSV || "");
  const decoder = new TextDecoder("utf-8");
  const waves = []; // { file, item, text, status } in the order shown
  let queue = Promise.resolve();

  const input = document.getElementById("files");
  const drop = document.getElementById("drop");
  const list = document.getElementById("waves");
  const status = document.getElementById("status");
  const combined = document.getElementById("combined");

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

  async function copyText(text, button) {
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      // Where the clipboard API is not offered: a hidden selection.
      const area = element("textarea");
      area.value = text;
      document.body.appendChild(area);
      area.select();
      document.execCommand("copy");
      area.remove();
    }
    const label = button.textContent;
    button.textContent = "Copied";
    setTimeout(() => (button.textContent = label), 1200);
  }

  function addFiles(files) {
    for (const file of files) {
      const item = element("li", "wave pending");
      const header = element("header");
      header.append(element("span", "number"), element("h3", "", file.name), element("span", "verdict"));
      const remove = element("button", "remove", "Remove");
      remove.type = "button";
      header.append(remove);
      item.append(header, element("p", "hint", "Waiting…"));
      list.append(item);
      const wave = { file: file, item: item, text: null, status: null };
      waves.push(wave);
      remove.addEventListener("click", () => {
        waves.splice(waves.indexOf(wave), 1);
        item.remove();
        refresh();
      });
      queue = queue.then(() => convert(wave));
    }
    refresh();
  }

  async function convert(wave) {
    const { file, item } = wave;
    status.textContent = "Converting " + file.name + "…";
    const body = element("div", "body");
    try {
      const tooLarge = file.size > MODULE_MEMORY;
      const bytes = new Uint8Array(await (tooLarge ? file.slice(0, HEAD_BYTES) : file).arrayBuffer());
      const result = await FdswaveRunner.run(createFdswave, "fdswave", file.name, bytes);
      wave.text = decoder.decode(result.out);
      wave.status = result.status;
      // Samples past the head were cut off here, not in the file.
      if (tooLarge && wave.text.startsWith("LINE_NO: 121\n")) {
        wave.text = NO_STORE;
      }
      if (result.status === 0) {
        const box = element("div", "definition-box");
        const pre = element("pre", "definition", wave.text);
        const copy = element("button", "copy", "Copy");
        copy.type = "button";
        copy.addEventListener("click", () => copyText(pre.textContent, copy));
        box.append(pre, copy);
        body.append(box, await chart(file.name, bytes));
      } else {
        item.querySelector(".verdict").textContent = "refused";
        body.append(element("pre", "report", wave.text), explanation(wave.text));
      }
    } catch (error) {
      wave.status = -1;
      item.querySelector(".verdict").textContent = "not read";
      body.append(element("p", "error", "Cannot read " + file.name + ": " + error));
    }
    item.classList.remove("pending");
    item.classList.add(wave.status === 0 ? "converted" : "refused");
    item.querySelector(".hint").replaceWith(body);
    status.textContent = "";
    refresh();
  }

  // The wave as the chart command draws it, or its reason for not drawing.
  async function chart(name, bytes) {
    const figure = element("figure", "chart");
    const result = await FdswaveRunner.run(createFdswaveChart, "fdswave-chart", name, bytes);
    if (result.status !== 0) {
      figure.append(element("pre", "chart-report", decoder.decode(result.err)));
      return figure;
    }
    const svg = new DOMParser().parseFromString(decoder.decode(result.out), "image/svg+xml");
    figure.append(document.importNode(svg.documentElement, true));
    // The chart command's own reading of a file of many cycles, as text.
    const cycles = svg.documentElement.querySelector("#cycles");
    if (cycles) {
      const note = element("figcaption", "cycles");
      note.append(
        "This file holds about " + cycles.getAttribute("data-cycles") +
          " cycles, not one: the table squeezes all of them into its 64 entries. One cycle is about " +
          cycles.getAttribute("data-period") + " samples long; this cuts one out: ",
        element("code", "", cycles.getAttribute("data-recipe"))
      );
      figure.append(note);
    }
    return figure;
  }

  // What a report means and how to fix it, from the table of reports.
  function explanation(report) {
    const match = /^LINE_NO: (\d+)\n/.exec(report);
    const row = match && reports.get(match[1]);
    const list = element("dl", "explanation");
    if (row) {
      list.append(element("dt", "", "What it means"), element("dd", "meaning", row.meaning));
      list.append(element("dt", "", "How to fix it"), element("dd", "fix", row.fix));
    }
    return list;
  }

  // The numbers and the text of all converted waves, in the order shown, as
  // the README's batch loop numbers them.
  function combinedText() {
    let number = 0;
    let text = "";
    for (const wave of waves) {
      const label = wave.item.querySelector(".number");
      if (wave.status === 0) {
        const name = "@FM" + String(number).padStart(2, "0");
        label.textContent = name;
        text += wave.text.replace(/^@FM00/, name);
        ++number;
      } else {
        label.textContent = "";
      }
    }
    return text;
  }

  function lineEnds(text) {
    const ends = document.querySelector('input[name="ends"]:checked').value;
    return ends === "crlf" ? text.replace(/\n/g, "\r\n") : text;
  }

  function refresh() {
    const text = combinedText();
    combined.textContent = text;
    document.getElementById("waves-section").hidden = waves.length === 0;
    document.getElementById("together").hidden = text === "";
  }

  input.addEventListener("change", () => {
    addFiles([...input.files]);
    input.value = "";
  });
  for (const type of ["dragenter", "dragover"]) {
    drop.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add("over");
    });
  }
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    addFiles([...event.dataTransfer.files]);
  });
  // A file dropped beside the box is not opened by the browser instead.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());

  document.getElementById("copy-all").addEventListener("click", (event) =>
    copyText(lineEnds(combinedText()), event.currentTarget)
  );
  // The link's own click downloads: the text of that moment, as a file made here.
  const download = document.getElementById("download");
  download.addEventListener("click", () => {
    if (download.href.startsWith("blob:")) URL.revokeObjectURL(download.href);
    download.href = URL.createObjectURL(new Blob([lineEnds(combinedText())], { type: "text/plain" }));
  });
  document.getElementById("clear").addEventListener("click", () => {
    waves.length = 0;
    list.textContent = "";
    refresh();
  });
})();
