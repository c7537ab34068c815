// Runs a program's own main, compiled to WebAssembly, on one file held in
// memory, and returns what it wrote and its exit status: the page's way to run
// the converter and the chart command, and the benchmark's (under Node).
//
// Each run gets a fresh instance of the module, since a refusal ends the
// program through exit. The WebAssembly inside the module's script is compiled
// once per module: the instances share the compiled code, not the memory.
(function (root) {
  "use strict";

  // The modules carry their WebAssembly inline (a page opened from disk cannot
  // fetch a separate file); it is taken from the script's own text.
  const INLINE_WASM = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/;

  function decodeBase64(text) {
    if (typeof atob !== "function") {
      return new Uint8Array(Buffer.from(text, "base64"));
    }
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) {
      bytes[i] = binary.charCodeAt(i);
    }
    return bytes;
  }

  const PROCESS_EVENTS = ["uncaughtException", "unhandledRejection"];
  const compiled = new Map();

  // A fresh instance's memory costs a page fault per page at its first touch,
  // which for a file of megabytes takes longer than the conversion. So each
  // module's last memory, zeroed, serves the next instance: it is then as a
  // fresh memory is, all zeros, only already mapped. One that has grown large
  // is left to the garbage collector rather than zeroed.
  const REUSE_LIMIT = 256 * 1024 * 1024;
  const spareMemory = new Map();

  function memoryAmong(imports) {
    for (const group of Object.values(imports)) {
      for (const value of Object.values(group)) {
        if (value instanceof WebAssembly.Memory) return value;
      }
    }
    return null;
  }

  // The module's compiled WebAssembly, or null when its script holds none
  // inline (then each instance loads it the module's own way).
  function compile(factory) {
    if (!compiled.has(factory)) {
      const match = INLINE_WASM.exec(factory.toString());
      compiled.set(factory, match ? WebAssembly.compile(decodeBase64(match[1])) : Promise.resolve(null));
    }
    return compiled.get(factory);
  }

  // Runs `factory`'s main as `programName fileName`, the file holding `bytes`.
  // Resolves to { out, err, status }: the bytes of standard output and
  // standard error, and the exit status.
  async function run(factory, programName, fileName, bytes) {
    const wasmModule = await compile(factory);
    const out = [];
    const err = [];
    const options = {
      thisProgram: programName,
      noInitialRun: true,
      // exit() ends this run only: never the page's or Node's process.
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
    };
    let memory = null;
    if (wasmModule) {
      const spare = spareMemory.get(factory);
      spareMemory.delete(factory);
      if (spare) {
        new Uint8Array(spare.buffer).fill(0);
        options.wasmMemory = spare;
      }
      options.instantiateWasm = (imports, receive) => {
        memory = memoryAmong(imports);
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
        return {};
      };
    }
    // Under Node each instance adds its own handlers to the process; they go
    // with the instance.
    const onNode = typeof process === "object" && typeof process.listeners === "function";
    const handlers = onNode ? PROCESS_EVENTS.map((event) => process.listeners(event)) : [];
    try {
      const module = await factory(options);
      module.FS.mkdir("/input");
      const path = "/input/" + fileName;
      // The instance reads the caller's bytes where they are, without a copy.
      const stream = module.FS.open(path, "w");
      module.FS.write(stream, bytes, 0, bytes.length, 0, true);
      module.FS.close(stream);
      const status = module.callMain([path]);
      return { out: Uint8Array.from(out), err: Uint8Array.from(err), status: status };
    } finally {
      if (memory && memory.buffer.byteLength <= REUSE_LIMIT) spareMemory.set(factory, memory);
      PROCESS_EVENTS.forEach((event, i) => {
        for (const handler of onNode ? process.listeners(event) : []) {
          if (!handlers[i].includes(handler)) process.removeListener(event, handler);
        }
      });
    }
  }

  const api = { run: run, compile: compile };
  if (typeof module === "object" && module.exports) {
    module.exports = api;
  } else {
    root.FdswaveRunner = api;
  }
})(this);
