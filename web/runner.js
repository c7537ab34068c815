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
  // then as a fresh memory is, all zeros, only already mapped. Between two
  // files, a memory that has grown large is given back (`releaseLarge`); the
  // chart of the same file still gets it, so that a large file never needs two
  // stores at once.
  const KEEP_LIMIT = 256 * 1024 * 1024;
  const unreadable = "the browser can no longer read the file; was it moved, changed or deleted?";
  let spareMemory = null;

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
  // `onRead(bytesRead, size)` follows the reading. Resolves to { out, err,
  // status }: the bytes of standard output and standard error, and the exit
  // status.
  async function run(factory, programName, fileName, file, size, onRead) {
    // A file deleted since it was chosen comes here with size 0.
    if (file.size !== size) throw new Error(unreadable);
    const wasmModule = await compile(factory);
    const out = [];
    const err = [];
    let memory = spareMemory;
    spareMemory = null;
    if (memory) new Uint8Array(memory.buffer).fill(0);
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
              if (byte !== null) out.push(byte);
            },
            (byte) => {
              if (byte !== null) err.push(byte);
            }
          );
        },
      ],
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        memory = memoryAmong(imports);
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
        return {};
      },
    };
    if (memory) options.wasmMemory = memory;
    try {
      const module = await factory(options);
      const fs = module.FS;
      const workerfs = fs.filesystems.WORKERFS;
      // A file that the browser no longer reads (moved, changed or deleted
      // since it was chosen) ends the run with an error of its own, not with
      // a report about a file that looks shorter than it is.
      const read = workerfs.stream_ops.read;
      workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
        let got;
        try {
          got = read(stream, buffer, offset, length, position);
        } catch (error) {
          throw new Error(unreadable + " (" + ((error && error.name) || error) + ")");
        }
        if (got === 0 && length > 0 && position < stream.node.size) throw new Error(unreadable);
        if (onRead) onRead(position + got, stream.node.size);
        return got;
      };
      fs.mkdir("/input");
      fs.mount(workerfs, { blobs: [{ name: fileName, data: file }] }, "/input");
      const status = module.callMain(["/input/" + fileName]);
      return { out: Uint8Array.from(out), err: Uint8Array.from(err), status: status };
    } finally {
      spareMemory = memory;
    }
  }

  function releaseLarge() {
    if (spareMemory && spareMemory.buffer.byteLength > KEEP_LIMIT) spareMemory = null;
  }

  return { run: run, compile: compile, releaseLarge: releaseLarge };
})();
