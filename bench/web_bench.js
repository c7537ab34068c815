// Times conversions inside the page's own module under Node, as the page makes
// them: the module compiled once and the file read into memory once; each
// conversion a fresh instance, the file put in its memory, main run. Checks
// every result against the native converter's output and prints the median
// time in milliseconds.
//
//   node web_bench.js PAGE_DIR NATIVE_FDSWAVE RUNS FILE
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { performance } = require("perf_hooks");

const [pageDir, native, runsText, file] = process.argv.slice(2);
const runner = require(path.resolve(pageDir, "runner.js"));
const createFdswave = require(path.resolve(pageDir, "fdswave.js"));
const runs = Number(runsText);
const bytes = new Uint8Array(fs.readFileSync(file));
const name = path.basename(file);
const WARMUP = 3;

(async () => {
  await runner.compile(createFdswave);
  const expected = spawnSync(native, [file]).stdout;
  const times = [];
  for (let i = 0; i < WARMUP + runs; ++i) {
    const start = performance.now();
    const result = await runner.run(createFdswave, "fdswave", name, bytes);
    const time = performance.now() - start;
    if (result.status !== 0 || !Buffer.from(result.out).equals(expected)) {
      console.error("the module's output differs from " + native + "'s on " + file);
      process.exit(1);
    }
    if (i >= WARMUP) times.push(time);
  }
  times.sort((a, b) => a - b);
  const middle = times.length >> 1;
  const median = times.length % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  console.log(median.toFixed(3));
})();
