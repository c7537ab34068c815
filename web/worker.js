// The page's worker: converts one file at a time off the page's thread, then
// draws it, and says how far the reading has come. The page sends the next
// file only when this one is done, so a file removed meanwhile is never
// started; stopping a file that runs means ending this worker.
//
// Messages in:  { id, file, size }        size: the file's size when chosen
// Messages out: { type: "ready" }
//               { type: "progress", id, step, done, total }   step: "convert" | "chart"
//               { type: "converted", id, text, status }       the converter's output
//               { type: "chart", id, svg, report, status }    the chart command's output
//               { type: "failed", id, message }               an error of this file's run
//               { type: "done", id }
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

  async function handle(id, file, size) {
    try {
      const result = await FdswaveRunner.run(
        createFdswave, "fdswave", file.name, file, size, progress(id, "convert"));
      postMessage({ type: "converted", id: id, text: decoder.decode(result.out), status: result.status });
      if (result.status === 0) {
        const chart = await FdswaveRunner.run(
          createFdswaveChart, "fdswave-chart", file.name, file, size, progress(id, "chart"));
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
      FdswaveRunner.releaseLarge();
      postMessage({ type: "done", id: id });
    }
  }

  let queue = Promise.resolve();
  onmessage = (event) => {
    const { id, file, size } = event.data;
    queue = queue.then(() => handle(id, file, size));
  };

  Promise.all([FdswaveRunner.compile(createFdswave), FdswaveRunner.compile(createFdswaveChart)]).then(
    () => postMessage({ type: "ready" }),
    (error) => postMessage({ type: "failed", id: null, message: String(error) })
  );
})();
