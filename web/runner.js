// Runs a program's own main, compiled to WebAssembly, on one chosen file, and
// returns what it wrote and its exit status: the worker's way to run the
// converter and the chart command.
//
// The file is read where it is, through the module's WORKERFS: only the bytes
// that the program asks for are read, when it asks, so a file of any size
// converts as the command converts it, as long as the samples fit the module's
// memory. Each run gets a fresh instance of the module, since a refusal ends
// the program through exit. The WebAssembly inside the module's script is
// compiled once per module: the instances share the compiled code.
var FdswaveRunner = (function () {
  "use strict";

  // The modules carry their WebAssembly inline (a page opened from disk cannot
  // fetch a separate file); it is taken from the script's own text.
  const INLINE_WASM = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/;
  const compiled = new Map();

  // A fresh instance's memory costs a page fault per page at its first touch,
  // which for a file of megabytes takes longer than the conversion. So the last
  // run's memory, zeroed, serves the next instance, of either module: it is
  // then as a fresh memory is, all zeros, only already mapped. A memory that
  // has grown large (`holdsLarge`) is given back with the whole worker: the
  // page has two workers, and a file's samples are then held by the one that
  // works on it alone.
  const KEEP_LIMIT = 64 * 1024 * 1024;
  let spareMemory = null;
  // How far the last run used its memory: the heap's break, past which it
  // wrote nothing (the module's stack and data lie below its heap). Only that
  // much is zeroed for the next run.
  let spareUsed = Infinity;
  // The bytes that the running program has read into its memory.
  let bytesRead = 0;
  let spareZeroed = false;

  function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
      bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
  }

  function memoryAmong(imports) {
    for (const group of Object.values(imports)) {
      for (const value of Object.values(group)) {
        if (value instanceof WebAssembly.Memory) return value;
      }
    }
    return null;
  }

  // Takes a module compiled elsewhere (by an earlier worker of the page).
  function adopt(factory, wasmModule) {
    compiled.set(factory, Promise.resolve(wasmModule));
  }

  function compile(factory) {
    if (!compiled.has(factory)) {
      const match = INLINE_WASM.exec(factory.toString());
      if (!match) throw new Error("the module holds no inline WebAssembly");
      compiled.set(factory, WebAssembly.compile(decodeBase64(match[1])));
    }
    return compiled.get(factory);
  }

  // Runs `factory`'s main as `programName NAME`, NAME being `file` (a File or
  // Blob) under the name `fileName`; `size` is its size when it was chosen.
  // `onRead(bytesRead, size)` follows the reading; `readFirst`: whether the
  // samples are read at once before the run (see readAhead). `before(module,
  // path)`, if given, is called on the instance before its main, on the file
  // at `path`. Resolves to { out, err, status, before }: the bytes of standard
  // output and standard error, the exit status, and what `before` returned.
  async function run(factory, programName, fileName, file, size, onRead, readFirst, before) {
    // A file deleted since it was chosen comes here with size 0.
    if (file.size !== size) throw new Error(changedSize(file.size, size));
    // The file's samples come while the module's instance is made ready, if
    // it is not ready yet.
    storeUnmapped = false;
    const reading = readAhead(file, readFirst, onRead);
    let made = await takePrepared(factory, programName);
    bytesRead = 0;
    try {
      // A memory too small for the samples read ahead would grow during the
      // run and fault in its new pages then (about 70 ms for 100 MiB, measured
      // in Chromium 156): an instance in a memory that holds them, its pages
      // touched while the browser reads, takes its place.
      const chunk = await reading.chunk;
      const wanted = memoryFor(chunk);
      if (made && made.memory.buffer.byteLength < wanted) made = null;
      if (!made) {
        let memory = null;
        let fresh = false;
        if (wanted > (spareMemory ? spareMemory.buffer.byteLength : 0)) {
          spareMemory = null;
          memory = new WebAssembly.Memory({ initial: wanted / WASM_PAGE, maximum: MEMORY_PAGES_AT_MOST });
          fresh = true;
        } else {
          tidy();
          memory = spareMemory;
          spareMemory = null;
        }
        made = await instantiate(factory, programName, await compile(factory), memory);
        if (fresh) await touchStore(made, chunk.length, reading);
      }
      const module = made.module;
      const fs = module.FS;
      const workerfs = fs.filesystems.WORKERFS;
      workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
        const got = readFile(file, buffer, offset, length, position, onRead);
        if (onRead) onRead(position + got, file.size);
        return got;
      };
      fs.mkdir("/input");
      fs.mount(workerfs, { blobs: [{ name: fileName, data: file }] }, "/input");
      await reading.done;
      const first = before ? before(module, "/input/" + fileName) : undefined;
      const status = module.callMain(["/input/" + fileName]);
      return { out: Uint8Array.from(made.out), err: Uint8Array.from(made.err), status: status, before: first };
    } finally {
      await reading.done;
      if (ahead) {
        // Given back once the result is sent: freeing takes a few ms.
        const left = ahead.pieces.filter((piece) => piece.bytes).map((piece) => piece.bytes.buffer);
        setTimeout(() => left.forEach(discard), 0);
        ahead = null;
      }
      giveBack(made && made.module, made ? made.memory : null);
      // A memory grown large for a store that little was read into (a header
      // that claims far more than the file holds) is mostly reserved, never
      // touched: it is dropped, not zeroed for the next run, nor worth a new
      // worker.
      if (spareMemory && spareMemory.buffer.byteLength > KEEP_LIMIT && bytesRead < KEEP_LIMIT / 2) spareMemory = null;
    }
  }

  // What a fresh instance takes before the program's first allocation (its
  // data, its stack and the heap's start lie in it), as the module is linked.
  const FRESH_MEMORY = 16 * 1024 * 1024;
  const WASM_PAGE = 64 * 1024;
  const MEMORY_PAGES_AT_MOST = 32768; // 2 GiB, the modules' own limit
  // The operating system's page: one byte written in each maps it.
  const SYSTEM_PAGE = 4096;
  // Mapped past the store's end too: what the program allocates before its
  // store and the store's own header.
  const STORE_SLACK = 1024 * 1024;
  // Pages mapped between two looks at whether the pieces are in (about 3 ms).
  const TOUCH_STEP = 4 * 1024 * 1024;
  // Where the reading is slow, the part of the store mapped while it reads
  // stops here, so that the memory's peak stays below the file twice (the
  // pieces and the store) whatever the reading's speed.
  const TOUCH_PART_AT_MOST = 0.75;
  // Whether the running program's store was left partly unmapped.
  let storeUnmapped = false;

  // The memory that a run on a data chunk of `chunk.length` bytes read ahead
  // uses at least (its store of samples); 0 without such a chunk.
  function memoryFor(chunk) {
    if (!chunk) return 0;
    return Math.ceil((FRESH_MEMORY + chunk.length) / WASM_PAGE) * WASM_PAGE;
  }

  // Maps the pages of a fresh instance's memory where its store of `length`
  // bytes of samples will lie, while the pieces read ahead arrive in the
  // reading workers (`reading.done`), and no longer (nor past three quarters
  // of it): the store's first part is then mapped, its pieces are copied and
  // given back first (see copyAhead), and the copy maps the rest, so the
  // memory never holds the whole file twice, and this thread does not wait
  // for the reading idle. The store lies from the heap's break on (the
  // program's first large allocation starts there); the memory below it (the
  // stack's unused part) and past the store is mapped only if it is ever
  // used. A zero written where a zero is changes nothing the module sees.
  async function touchStore(made, length, reading) {
    let arrived = false;
    reading.done.then(() => {
      arrived = true;
    });
    const all = new Uint8Array(made.memory.buffer);
    let from = 0;
    try {
      from = made.module._sbrk(0) >>> 0;
    } catch (error) {
      from = 0; // the whole memory, then
    }
    const to = Math.min(all.length, from + length + STORE_SLACK);
    const stopAt = from + length * TOUCH_PART_AT_MOST;
    let at = from - (from % SYSTEM_PAGE);
    while (at < to && at < stopAt && !arrived) {
      const stop = Math.min(to, at + TOUCH_STEP);
      for (; at < stop; at += SYSTEM_PAGE) all[at] = 0;
      await nextTask();
    }
    storeUnmapped = at < to;
  }

  // Resolves at this thread's next task, after the messages that wait (a
  // timer's would wait 4 ms once nested).
  let tasks = null;
  function nextTask() {
    if (!tasks) tasks = new MessageChannel();
    return new Promise((resolve) => {
      tasks.port1.onmessage = () => resolve();
      tasks.port2.postMessage(null);
    });
  }

  // A fresh instance of `factory` run as `programName`, in `memory` (zeroed)
  // where one is given: { module, memory, out, err }, the bytes that its
  // standard output and error get.
  async function instantiate(factory, programName, wasmModule, memory) {
    const made = { module: null, memory: memory, out: [], err: [] };
    const options = {
      thisProgram: programName,
      noInitialRun: true,
      // exit() ends this run only, never the worker.
      quit: (status, toThrow) => {
        throw toThrow;
      },
      // Every byte as written: the definition's line ends and the blank line
      // after a report stay as they are.
      preRun: [
        (module) => {
          module.FS.init(
            () => null,
            (byte) => {
              if (byte !== null) made.out.push(byte);
            },
            (byte) => {
              if (byte !== null) made.err.push(byte);
            }
          );
        },
      ],
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        made.memory = memoryAmong(imports);
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
        return {};
      },
    };
    if (memory) options.wasmMemory = memory;
    made.module = await factory(options);
    return made;
  }

  // The instance's memory, kept for the next one: zeroed later, up to its
  // heap's break.
  function giveBack(module, memory) {
    spareMemory = memory;
    spareZeroed = false;
    try {
      spareUsed = module ? module._sbrk(0) >>> 0 : Infinity;
    } catch (error) {
      spareUsed = Infinity;
    }
  }

  // Making an instance takes a few milliseconds (the module's own start, its
  // file system's), which a file chosen while the worker waits need not wait
  // for: once a run's memory is zeroed, the worker makes the next run's
  // instance of the same module. { factory, programName, made } or null.
  let prepared = null;

  function prepare(factory, programName) {
    if (prepared || !compiled.has(factory)) return;
    tidy();
    const memory = spareMemory;
    spareMemory = null;
    const made = compile(factory).then((wasmModule) => instantiate(factory, programName, wasmModule, memory));
    prepared = { factory: factory, programName: programName, made: made.catch(() => null) };
  }

  // The prepared instance if it is of `factory` and `programName`; another
  // one's memory is given back for a fresh instance (to be zeroed again).
  async function takePrepared(factory, programName) {
    if (!prepared) return null;
    const { factory: of, programName: as, made } = prepared;
    prepared = null;
    const ready = await made;
    if (ready && of === factory && as === programName) return ready;
    if (ready) giveBack(ready.module, ready.memory);
    return null;
  }

  // Each read of the browser's file costs a round trip to the browser's own
  // process, about a millisecond, and the converter's walk over the chunk
  // headers asks for a few bytes at a time: so a small read is served from a
  // block of BLOCK_SIZE bytes read at once and kept for the next reads of the
  // same file. Large reads go straight to the module's memory.
  const BLOCK_SIZE = 64 * 1024;
  const SLICE_SIZE = 4 * 1024 * 1024;
  const reader = new FileReaderSync();
  let block = { file: null, start: 0, bytes: new Uint8Array(0) };

  // What the browser's refusal to read a file most likely means, in words: its
  // own error names no cause. Chromium says NotFoundError for a folder and for
  // a file moved or deleted since it was chosen, NotReadableError for a file
  // changed since.
  function unreadable(error) {
    const name = error && error.name;
    if (name === "NotFoundError") {
      // A file moved or deleted shows a size of 0 first (see run), so a size
      // that has stayed is a folder's, almost always.
      return "it is not a file that the browser can read: most likely it is a folder (choose the .wav " +
        "files inside it instead), or it was moved or deleted since it was chosen";
    }
    if (name === "NotReadableError") {
      return "the browser cannot read it any more: it was changed since it was chosen (choose it again " +
        "to convert it as it is now), or another program holds it";
    }
    return "the browser cannot read it: it was moved, changed or deleted since it was chosen";
  }

  function changedSize(now, chosen) {
    return now === 0
      ? "it is gone or empty now: it was moved, deleted or emptied since it was chosen"
      : "it was changed since it was chosen (" + chosen + " bytes then, " + now + " now): choose it again";
  }

  // Reads from the browser's file; a file that the browser no longer reads
  // (moved, changed or deleted since it was chosen) ends the run with an
  // error of its own, not with a report about a file that looks shorter.
  function readBlob(blob) {
    try {
      return new Uint8Array(reader.readAsArrayBuffer(blob));
    } catch (error) {
      throw new Error(unreadable(error));
    }
  }

  function shortRead() {
    return "the browser read less of it than its size: it was changed since it was chosen (choose it again)";
  }

  // The browser frees a read's buffer only when its collector comes round,
  // and a run that loads a large file allocates almost nothing else: so the
  // buffers of the reads, each garbage once its bytes are in the module's
  // memory, would pile up run after run (200 MiB more after 30 reads of
  // 10 MiB, measured in Chromium 156). Handed over to a port whose other end
  // is closed, a buffer's memory goes back at once (its own transfer() keeps
  // it: 300 MiB more). Where there are no ports, the collector frees it.
  let dropPort = null;
  function discard(buffer) {
    try {
      if (!dropPort) {
        const channel = new MessageChannel();
        channel.port2.close();
        dropPort = channel.port1;
      }
      dropPort.postMessage(null, [buffer]);
    } catch (error) {
      dropPort = null; // left to the collector
    }
  }

  // `onRead(bytesRead, size)`, if given, hears of each slice of a large read,
  // so that the progress moves within a read of many megabytes.
  function readFile(file, buffer, offset, length, position, onRead) {
    length = Math.max(0, Math.min(length, file.size - position));
    if (length === 0) return 0;
    bytesRead += length;
    let bytes;
    if (ahead && ahead.file === file && position >= ahead.start && position + length <= ahead.end &&
        copyAhead(buffer, offset, position, length)) {
      return length;
    } else if (length >= BLOCK_SIZE) {
      // In slices: the browser's copy of each is garbage as soon as it is
      // in the module's memory, and smaller garbage leaves a lower peak.
      let done = 0;
      while (done < length) {
        const size = Math.min(SLICE_SIZE, length - done);
        const slice = readBlob(file.slice(position + done, position + done + size));
        if (slice.length !== size) throw new Error(shortRead());
        buffer.set(slice, offset + done);
        discard(slice.buffer);
        done += size;
        if (onRead) onRead(position + done, file.size);
      }
      return length;
    } else {
      const end = block.start + block.bytes.length;
      if (block.file !== file || position < block.start || position + length > end) {
        block = { file: file, start: position, bytes: readBlob(file.slice(position, position + BLOCK_SIZE)) };
      }
      bytes = block.bytes.subarray(position - block.start, position - block.start + length);
    }
    if (bytes.length !== length) throw new Error(shortRead());
    buffer.set(bytes, offset);
    return length;
  }

  // Reading a file a slice at a time, as the program asks, takes Chromium
  // about twice as long as reading it at once, and a few pieces read at once
  // side by side come in faster than one read of the whole (about 0.7 times
  // its time at 10 and 100 MiB, measured in Chromium 156). So before a run,
  // the file's first block is read, and where it shows a data chunk of at
  // most AHEAD_LIMIT bytes, that chunk too, in AHEAD_PIECES pieces at once:
  // the program's reads inside it are then served from here. A larger chunk
  // is read as the program asks, so that the page's memory holds it once.
  // Only a cache: a read that fails here is made again by the program, which
  // then says why.
  const AHEAD_LIMIT = 192 * 1024 * 1024;
  const AHEAD_PIECES = 4;
  let ahead = null; // { file, start, end, pieces: [{ start, end, bytes }] }, bytes null once given back

  // { chunk, done }: `chunk` resolves to where the chunk read ahead lies
  // ({ start, length }, or null where none is read), `done` once it is read.
  // Neither rejects. `onRead(bytesRead, size)` hears of each piece. The
  // pieces of a file of at most AHEAD_LIMIT bytes are asked for with its first
  // block, before that shows the chunk: the file is read whole in the time of
  // one read, not two one after the other. They are dropped unread where the
  // block shows no chunk to read ahead (the converter then reads only the
  // header that it refuses).
  function readAhead(file, samplesToo, onRead) {
    ahead = null;
    const whole = { start: 0, length: file.size };
    const early = samplesToo && file.size > BLOCK_SIZE && file.size <= AHEAD_LIMIT
      ? readPieces(file, whole, onRead) : null;
    if (early) early.catch(() => null); // only a cache: never an unhandled rejection
    // The first block is read here and now, while the pieces come: a
    // synchronous read comes sooner than a promised one, and the chunk it
    // shows decides the memory to map.
    let found = null;
    try {
      const head = readBlob(file.slice(0, BLOCK_SIZE));
      block = { file: file, start: 0, bytes: head };
      found = samplesToo ? dataChunk(head, file.size) : null;
    } catch (error) {
      found = null; // the program reads it again, and says why it cannot
    }
    const chunk = Promise.resolve(found && found.length >= BLOCK_SIZE && found.length <= AHEAD_LIMIT ? found : null);
    // Pieces read for a file whose block shows no chunk give their memory
    // back at once.
    if (early) chunk.then((found) => found || early.then((read) => read.pieces.forEach((p) => discard(p.bytes.buffer))))
      .catch(() => null);
    const done = chunk.then((found) => found && (early || readPieces(file, found, onRead))).then((read) => {
      ahead = read || null;
    }, () => {
      ahead = null;
    });
    return { chunk: chunk, done: done };
  }

  // Workers that each read one piece and hand its bytes over: a read's
  // bytes are copied into its buffer on the thread that asked for it, so
  // pieces asked for on threads of their own come in side by side, and this
  // thread meanwhile touches the memory of the run (about 0.55 times the time
  // of one read of the whole at 100 MiB, measured in Chromium 156). Where the
  // browser makes no worker here, this thread reads the pieces itself.
  // A reader reads synchronously (FileReaderSync): in a worker of its own
  // that blocks nothing, and it comes in sooner than Blob.arrayBuffer (about
  // 0.9 times its time at 10 and 100 MiB, measured in Chromium 156).
  const READER_SOURCE = "const reader = new FileReaderSync(); onmessage = (event) => { " +
    "const { id, file, start, stop } = event.data; let buffer = null; " +
    "try { buffer = reader.readAsArrayBuffer(file.slice(start, stop)); } " +
    "catch (error) { postMessage({ id: id, error: String(error) }); return; } " +
    "postMessage({ id: id, buffer: buffer }, [buffer]); };";
  let readers = [];
  let nextReader = 0;
  let nextPieceId = 0;
  const awaited = new Map(); // piece id -> { resolve, reject }

  function startReaders() {
    if (readers.length > 0 || typeof Worker === "undefined") return;
    try {
      const url = URL.createObjectURL(new Blob([READER_SOURCE], { type: "text/javascript" }));
      for (let i = 0; i < AHEAD_PIECES; ++i) {
        const reader = new Worker(url);
        reader.onmessage = (event) => {
          const { id, buffer, error } = event.data;
          const waiting = awaited.get(id);
          awaited.delete(id);
          if (waiting && buffer) waiting.resolve(buffer);
          else if (waiting) waiting.reject(new Error(error));
        };
        // A reader that failed: the pieces still awaited fail (the program
        // then reads them itself), and this thread reads from now on.
        reader.onerror = () => {
          for (const waiting of awaited.values()) waiting.reject(new Error("a reading worker failed"));
          awaited.clear();
          readers = [];
        };
        readers.push(reader);
      }
    } catch (error) {
      readers = [];
    }
  }

  // The bytes of `file` from `start` to `stop`, as an ArrayBuffer.
  function readPiece(file, start, stop) {
    if (readers.length === 0) return file.slice(start, stop).arrayBuffer();
    const id = nextPieceId++;
    const reader = readers[nextReader++ % readers.length];
    return new Promise((resolve, reject) => {
      awaited.set(id, { resolve: resolve, reject: reject });
      reader.postMessage({ id: id, file: file, start: start, stop: stop });
    });
  }

  async function readPieces(file, chunk, onRead) {
    const step = Math.ceil(chunk.length / AHEAD_PIECES);
    const end = chunk.start + chunk.length;
    let arrived = 0;
    const pieces = [];
    for (let start = chunk.start; start < end; start += step) {
      const stop = Math.min(end, start + step);
      pieces.push(readPiece(file, start, stop).then((buffer) => {
        if (buffer.byteLength !== stop - start) throw new Error(shortRead());
        arrived += buffer.byteLength;
        if (onRead) onRead(chunk.start + arrived, file.size);
        return { start: start, end: stop, bytes: new Uint8Array(buffer) };
      }));
    }
    return { file: file, start: chunk.start, end: end, pieces: await Promise.all(pieces) };
  }

  // Copies `length` bytes at `position` of the chunk read ahead to `buffer`;
  // false, copying nothing, where a piece of them is given back already (the
  // program's read then reads the file). The program reads its samples in
  // order: where the store is not all mapped yet (see touchStore), a piece
  // copied up to its end is given back at once, so that its memory serves the
  // rest of the store.
  function copyAhead(buffer, offset, position, length) {
    const stop = position + length;
    const wanted = ahead.pieces.filter((piece) => piece.start < stop && position < piece.end);
    if (wanted.some((piece) => piece.bytes === null)) return false;
    for (const piece of wanted) {
      const from = Math.max(position, piece.start);
      const to = Math.min(stop, piece.end);
      buffer.set(piece.bytes.subarray(from - piece.start, to - piece.start), offset + from - position);
      if (to === piece.end && storeUnmapped) {
        discard(piece.bytes.buffer);
        piece.bytes = null;
      }
    }
    return true;
  }

  // Where the data chunk's bytes lie, by the chunk headers within `head`, the
  // file's first bytes; null when they do not show it.
  function dataChunk(head, size) {
    const view = new DataView(head.buffer, head.byteOffset, head.byteLength);
    const word = (at) => String.fromCharCode(head[at], head[at + 1], head[at + 2], head[at + 3]);
    if (head.length < 12 || word(0) !== "RIFF" || word(8) !== "WAVE") return null;
    for (let at = 12; at + 8 <= head.length;) {
      const length = view.getUint32(at + 4, true);
      if (word(at) === "data") return { start: at + 8, length: Math.max(0, Math.min(length, size - at - 8)) };
      at += 8 + length + (length % 2);
    }
    return null;
  }

  // Zeroes the last run's memory for the next run, if that is not done yet:
  // the worker calls it once the run's results are sent, so that it costs
  // no file its wait.
  function tidy() {
    if (spareMemory && !spareZeroed) {
      new Uint8Array(spareMemory.buffer, 0, Math.min(spareUsed, spareMemory.buffer.byteLength)).fill(0);
    }
    spareZeroed = true;
  }

  // Whether the last run's memory grew past what is worth keeping.
  function holdsLarge() {
    return spareMemory !== null && spareMemory.buffer.byteLength > KEEP_LIMIT;
  }

  // --- The reading's form, from the chart module's own function --------------
  const utf8 = new TextDecoder("utf-8");
  const encoder = new TextEncoder();

  // The text of the C string at `pointer` in the module's memory.
  function cString(module, pointer) {
    if (!pointer) return null;
    const heap = module.HEAPU8;
    let end = pointer;
    while (heap[end]) ++end;
    return utf8.decode(heap.subarray(pointer, end));
  }

  // The form of the file at `path` in the instance, parsed; null where the
  // module could not read it. Called before the chart command's main.
  function readingOfFile(module, path) {
    const bytes = encoder.encode(path + "\0");
    const name = module._malloc(bytes.length);
    try {
      module.HEAPU8.set(bytes, name);
      const form = cString(module, module._fdswave_reading_of_file(name));
      return form === null ? null : JSON.parse(form);
    } catch (error) {
      return null; // a file that the chart refuses: its main says why
    } finally {
      try { module._free(name); } catch (ignored) { /* the instance ended */ }
    }
  }

  // The form of 16-bit `samples` (an Int16Array) at `rate`, from a fresh
  // instance of `factory` (the chart module); resolves to the parsed form.
  async function readingOfSamples(factory, samples, rate) {
    const wasmModule = await compile(factory);
    const module = await factory({
      noInitialRun: true,
      print: () => {},
      printErr: () => {},
      quit: (status, toThrow) => {
        throw toThrow;
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
        return {};
      },
    });
    const at = module._malloc(Math.max(2, samples.byteLength));
    if (!at) throw new Error("the page's module has no memory for " + samples.length + " samples");
    new Int16Array(module.HEAPU8.buffer, at, samples.length).set(samples);
    const form = cString(module, module._fdswave_reading_of_samples(at, samples.length, rate));
    if (form === null) throw new Error("the page's module has no memory for " + samples.length + " samples");
    return JSON.parse(form);
  }

  return { run: run, compile: compile, adopt: adopt, holdsLarge: holdsLarge, tidy: tidy, prepare: prepare,
           startReaders: startReaders, readingOfFile: readingOfFile, readingOfSamples: readingOfSamples };
})();
