// The page's worker: runs the converter or the chart command on one file at a
// time off the page's thread, and says how far the reading has come. The page
// keeps two of them, one that converts and one that draws, so that no chart
// holds back the next file's definition. The page sends the next file only
// when this one is done, so a file removed meanwhile is never started;
// stopping a file that runs means ending this worker.
//
// Messages in:  { type: "start", modules }  the two compiled modules, or null
//               { id, file, size, steps }  size: the file's size when chosen;
//                                          steps: ["convert"] or ["chart"]
// Messages out: { type: "ready", modules } the compiled modules, for the next worker
//               { type: "progress", id, step, done, total }   step: "convert" | "chart"
//               { type: "converted", id, text, status }       the converter's output
//               { type: "chart", id, svg, report, status }    the chart command's output
//               { type: "failed", id, message }               an error of this file's run
//               { type: "done", id, restart }
//                 restart: this worker holds a large memory; end it
(function () {
  "use strict";

  const decoder = new TextDecoder("utf-8");
  // A read reports its progress at most this often (ms).
  const PROGRESS_EVERY = 100;

  function progress(id, step) {
    let last = 0;
    return (done, total) => {
      const now = Date.now();
      if (now - last >= PROGRESS_EVERY || done >= total) {
        last = now;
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
        postMessage({ type: "converted", id: id, text: decoder.decode(result.out), status: result.status });
      }
      if (steps.includes("chart")) {
        const chart = await FdswaveRunner.run(
          createFdswaveChart, "fdswave-chart", file.name, file, size, progress(id, "chart"), false);
        postMessage({
          type: "chart",
          id: id,
          status: chart.status,
          svg: chart.status === 0 ? decoder.decode(chart.out) : null,
          report: decoder.decode(chart.err),
        });
      }
    } catch (error) {
      postMessage({ type: "failed", id: id, message: String((error && error.message) || error) });
    } finally {
      const restart = FdswaveRunner.holdsLarge();
      postMessage({ type: "done", id: id, restart: restart });
      if (!restart) FdswaveRunner.tidy();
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

  async function start(modules) {
    if (modules) {
      FdswaveRunner.adopt(createFdswave, modules[0]);
      FdswaveRunner.adopt(createFdswaveChart, modules[1]);
    }
    const compiled = await Promise.all([
      FdswaveRunner.compile(createFdswave),
      FdswaveRunner.compile(createFdswaveChart),
    ]);
    await warmUp();
    postMessage({ type: "ready", modules: compiled });
  }

  let queue = Promise.resolve();
  onmessage = (event) => {
    const message = event.data;
    if (message.type === "start") {
      queue = queue.then(() => start(message.modules)).catch((error) =>
        postMessage({ type: "failed", id: null, message: String((error && error.message) || error) })
      );
    } else {
      queue = queue.then(() => handle(message.id, message.file, message.size, message.steps));
    }
  };
})();
