// Sound files in the page's worker: what kind a file is and at what rate its
// container says it was made, and its samples, mixed to one channel of 16
// bits as they come. WAV and AIFF are read here; FLAC, MP3, Ogg (Vorbis,
// Opus), MP4/M4A (AAC) and WebM (Opus, Vorbis) are taken apart here and their
// packets decoded by the browser's AudioDecoder. Each container is read for
// its own rate: an MP3 frame is looked for only in a file that is an MP3.
// What this cannot take apart goes back to the page, whose decodeAudioData
// decodes it and hands the channels over a piece at a time.
var FdswaveSound = (function () {
  "use strict";

  // --- Bytes ------------------------------------------------------------------
  const ascii = (b, at, n) => (at >= 0 && at + n <= b.length ? String.fromCharCode(...b.subarray(at, at + n)) : "");
  const be16 = (b, at) => (b[at] << 8) | b[at + 1];
  const be32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
  const le16 = (b, at) => b[at] | (b[at + 1] << 8);
  const le32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
  const be64 = (b, at) => be32(b, at) * 4294967296 + be32(b, at + 4);

  // A file read synchronously, a part at a time (a worker may).
  function fileReader(file) {
    const sync = new FileReaderSync();
    return (start, end) => {
      start = Math.max(0, Math.min(start, file.size));
      end = Math.max(start, Math.min(end, file.size));
      return new Uint8Array(sync.readAsArrayBuffer(file.slice(start, end)));
    };
  }

  function id3Size(b) {
    if (ascii(b, 0, 3) !== "ID3" || b.length < 10) return 0;
    return 10 + ((b[6] & 0x7f) << 21) + ((b[7] & 0x7f) << 14) + ((b[8] & 0x7f) << 7) + (b[9] & 0x7f);
  }

  // --- WAV and AIFF: integer and float samples read here ----------------------
  // { layout, rate, channels, bits, float, big, dataStart, dataLength, claimed }
  function wavLayout(read, size) {
    const head = read(0, 12);
    const kind = ascii(head, 0, 4);
    const big = kind === "RIFX";
    const u16 = big ? be16 : le16;
    const u32 = big ? be32 : le32;
    let format = null;
    for (let at = 12; at + 8 <= size; ) {
      const header = read(at, at + 8);
      const id = ascii(header, 0, 4);
      let length = u32(header, 4);
      if (id === "fmt ") {
        const f = read(at + 8, at + 8 + Math.min(length, 40));
        let tag = u16(f, 0);
        if (tag === 0xfffe && f.length >= 26) tag = u16(f, 24);
        format = { tag: tag, channels: u16(f, 2), rate: u32(f, 4), block: u16(f, 12), bits: u16(f, 14) };
      } else if (id === "data") {
        if (kind === "RF64" && length === 0xffffffff) length = size - at - 8;
        if (!format) return null;
        const known = (format.tag === 1 && [8, 16, 24, 32].includes(format.bits)) ||
          (format.tag === 3 && (format.bits === 32 || format.bits === 64));
        return { known: known, tag: format.tag, rate: format.rate, channels: format.channels, bits: format.bits,
                 float: format.tag === 3, big: big, unsigned8: true, dataStart: at + 8,
                 dataLength: Math.min(length, size - at - 8), claimed: length };
      }
      at += 8 + length + (length & 1);
    }
    return format ? { known: false, tag: format.tag, rate: format.rate, channels: format.channels,
                      bits: format.bits, dataStart: 0, dataLength: 0, claimed: 0 } : null;
  }

  // An IEEE 754 extended number (AIFF's rate).
  function extended(b, at) {
    const exponent = ((b[at] & 0x7f) << 8) | b[at + 1];
    const mantissa = be32(b, at + 2) * 4294967296 + be32(b, at + 6);
    if (exponent === 0 && mantissa === 0) return 0;
    return Math.round(mantissa * Math.pow(2, exponent - 16383 - 63));
  }

  function aiffLayout(read, size) {
    const form = ascii(read(8, 12), 0, 4);
    let common = null;
    for (let at = 12; at + 8 <= size; ) {
      const header = read(at, at + 8);
      const id = ascii(header, 0, 4);
      const length = be32(header, 4);
      if (id === "COMM") {
        const c = read(at + 8, at + 8 + Math.min(length, 26));
        const compression = form === "AIFC" ? ascii(c, 18, 4) : "NONE";
        common = { channels: be16(c, 0), frames: be32(c, 2), bits: be16(c, 6), rate: extended(c, 8),
                   compression: compression };
      } else if (id === "SSND" && common) {
        const offset = be32(read(at + 8, at + 12), 0);
        const c = common.compression;
        const float = c === "fl32" || c === "FL32" || c === "fl64" || c === "FL64";
        const known = ((c === "NONE" || c === "twos" || c === "sowt") && [8, 16, 24, 32].includes(common.bits)) ||
          float;
        const bits = float ? (c.toLowerCase() === "fl64" ? 64 : 32) : common.bits;
        const claimed = common.frames * common.channels * Math.ceil(bits / 8);
        const start = at + 16 + offset;
        return { known: known, rate: common.rate, channels: common.channels, bits: bits, float: float,
                 big: c !== "sowt", unsigned8: false, dataStart: start,
                 dataLength: Math.max(0, Math.min(claimed, size - start)), claimed: claimed };
      }
      at += 8 + length + (length & 1);
    }
    return null;
  }

  // Reads the samples of a WAV or AIFF layout into `mix`, a slice at a time.
  function readPcm(read, layout, mix, onProgress) {
    const { channels, bits, float, big } = layout;
    const width = Math.ceil(bits / 8);
    const frameBytes = width * channels;
    const frames = Math.floor(layout.dataLength / frameBytes);
    const step = Math.max(1, Math.floor((4 << 20) / frameBytes));
    const planes = [];
    for (let c = 0; c < channels; ++c) planes.push(new Float64Array(step));
    const scale = Math.pow(2, bits - 1);
    for (let first = 0; first < frames; first += step) {
      const count = Math.min(step, frames - first);
      const bytes = read(layout.dataStart + first * frameBytes, layout.dataStart + (first + count) * frameBytes);
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      for (let n = 0, at = 0; n < count; ++n) {
        for (let c = 0; c < channels; ++c, at += width) {
          let x;
          if (float) x = width === 4 ? view.getFloat32(at, !big) : view.getFloat64(at, !big);
          else if (width === 1) x = layout.unsigned8 ? (bytes[at] - 128) / 128 : view.getInt8(at) / 128;
          else if (width === 2) x = view.getInt16(at, !big) / scale;
          else if (width === 3) {
            const v = big ? (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2]
              : bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
            x = (v & 0x800000 ? v - 0x1000000 : v) / scale;
          } else x = view.getInt32(at, !big) / scale;
          planes[c][n] = x;
        }
      }
      mix.add(planes, count);
      onProgress(layout.dataStart + (first + count) * frameBytes);
    }
  }

  // --- FLAC -------------------------------------------------------------------
  const CRC8 = (() => {
    const table = new Uint8Array(256);
    for (let i = 0; i < 256; ++i) {
      let c = i;
      for (let k = 0; k < 8; ++k) c = c & 0x80 ? ((c << 1) ^ 0x07) & 0xff : (c << 1) & 0xff;
      table[i] = c;
    }
    return table;
  })();

  function flacInfo(b, at) {
    const info = at + 8;
    return { rate: (b[info + 10] << 12) | (b[info + 11] << 4) | (b[info + 12] >> 4),
             channels: ((b[info + 12] >> 1) & 7) + 1,
             bits: (((b[info + 12] & 1) << 4) | (b[info + 13] >> 4)) + 1,
             frames: (b[info + 13] & 0x0f) * 4294967296 + be32(b, info + 14) };
  }

  // A frame header at `at` whose CRC-8 holds and whose number follows on:
  // { number, blockSize } or null.
  function flacFrame(b, at) {
    if (at + 6 > b.length || b[at] !== 0xff || (b[at + 1] & 0xfe) !== 0xf8) return null;
    const sizeCode = b[at + 2] >> 4;
    const rateCode = b[at + 2] & 0x0f;
    if (sizeCode === 0 || rateCode === 15 || (b[at + 3] >> 4) > 10 || (b[at + 3] & 1)) return null;
    let p = at + 4;
    let first = b[p++];
    let extra = 0;
    let number;
    if (first < 0x80) number = first;
    else if (first >= 0xc0 && first < 0xfe) {
      for (let mask = 0x40; first & mask; mask >>= 1) ++extra;
      number = first & (0x3f >> extra);
      for (let k = 0; k < extra; ++k) {
        if (p >= b.length || (b[p] & 0xc0) !== 0x80) return null;
        number = number * 64 + (b[p++] & 0x3f);
      }
    } else return null;
    let blockSize = sizeCode === 1 ? 192 : sizeCode <= 5 ? 576 << (sizeCode - 2) : sizeCode >= 8 ? 256 << (sizeCode - 8) : 0;
    if (sizeCode === 6) blockSize = b[p++] + 1;
    else if (sizeCode === 7) { blockSize = be16(b, p) + 1; p += 2; }
    if (rateCode === 12) p += 1;
    else if (rateCode === 13 || rateCode === 14) p += 2;
    if (p >= b.length) return null;
    let crc = 0;
    for (let k = at; k < p; ++k) crc = CRC8[crc ^ b[k]];
    if (crc !== b[p]) return null;
    return { number: number, variable: (b[at + 1] & 1) === 1, blockSize: blockSize };
  }

  function flacPlan(b, start) {
    const info = flacInfo(b, start);
    // The metadata blocks, up to the last.
    let at = start + 4;
    for (;;) {
      if (at + 4 > b.length) return null;
      const last = b[at] & 0x80;
      at += 4 + ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
      if (last) break;
    }
    // The decoder's description: the marker and STREAMINFO, marked last.
    const description = new Uint8Array(4 + 4 + 34);
    description.set(b.subarray(start, start + 42));
    description[4] |= 0x80;
    function* packets() {
      let expected = 0;
      let frameStart = -1;
      let samples = 0;
      for (let p = at; p + 1 < b.length; ++p) {
        if (b[p] !== 0xff || (b[p + 1] & 0xfe) !== 0xf8) continue;
        const frame = flacFrame(b, p);
        if (!frame || frame.number !== (frame.variable ? samples : expected)) continue;
        if (frameStart >= 0) yield { data: b.subarray(frameStart, p), end: p };
        frameStart = p;
        expected += 1;
        samples += frame.blockSize;
      }
      if (frameStart >= 0) yield { data: b.subarray(frameStart), end: b.length };
    }
    return { kind: "FLAC", codec: { codec: "flac", sampleRate: info.rate, numberOfChannels: info.channels,
                                    description: description },
             rate: info.rate, channels: info.channels, bits: info.bits, expectedFrames: info.frames || 0,
             packets: packets };
  }

  // --- MP3 --------------------------------------------------------------------
  const MP3_BITRATES = [
    [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320], // MPEG-1
    [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160], // MPEG-2 and 2.5
  ];
  // A Layer III frame header at `at`: { rate, channels, length } or null.
  function mp3Frame(b, at) {
    if (at + 4 > b.length || b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) return null;
    const version = (b[at + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const layer = (b[at + 1] >> 1) & 3; // 1: Layer III
    const bitrateIndex = b[at + 2] >> 4;
    const rateIndex = (b[at + 2] >> 2) & 3;
    if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) return null;
    const rate = [44100, 48000, 32000][rateIndex] / (version === 3 ? 1 : version === 2 ? 2 : 4);
    const bitrate = MP3_BITRATES[version === 3 ? 0 : 1][bitrateIndex] * 1000;
    const padding = (b[at + 2] >> 1) & 1;
    const length = Math.floor(((version === 3 ? 144 : 72) * bitrate) / rate) + padding;
    return { rate: rate, channels: (b[at + 3] >> 6) === 3 ? 1 : 2, length: length, mpeg1: version === 3 };
  }

  // An MP3 file: after any ID3 tag, a frame whose next frame follows it.
  function mp3Start(b) {
    const at = id3Size(b);
    const frame = mp3Frame(b, at);
    if (!frame) return -1;
    const next = mp3Frame(b, at + frame.length);
    return next && next.rate === frame.rate ? at : -1;
  }

  function mp3Plan(b, start) {
    const first = mp3Frame(b, start);
    // A Xing or Info frame (silence that says how many frames follow) is
    // left out; its count tells whether the file is whole.
    const side = first.mpeg1 ? (first.channels === 1 ? 17 : 32) : first.channels === 1 ? 9 : 17;
    const tag = ascii(b, start + 4 + side, 4);
    let skip = 0;
    let expected = 0;
    if (tag === "Xing" || tag === "Info") {
      skip = first.length;
      if (b[start + 4 + side + 7] & 1) expected = be32(b, start + 4 + side + 8) * (first.mpeg1 ? 1152 : 576);
    }
    const state = { short: false };
    function* packets() {
      for (let at = start + skip; at + 4 <= b.length; ) {
        const frame = mp3Frame(b, at);
        if (!frame) {
          if (ascii(b, at, 3) === "TAG") return;
          ++at; // a stray byte between frames
          continue;
        }
        if (at + frame.length > b.length) {
          state.short = true;
          return;
        }
        yield { data: b.subarray(at, at + frame.length), end: at + frame.length };
        at += frame.length;
      }
    }
    return { kind: "MP3", codec: { codec: "mp3", sampleRate: first.rate, numberOfChannels: first.channels },
             rate: first.rate, channels: first.channels, expectedFrames: expected, packets: packets,
             cutShort: () => state.short };
  }

  // --- Ogg (Vorbis, Opus) -----------------------------------------------------
  // The packets of the first logical stream, and whether its last page ends it.
  function oggPackets(b) {
    const packets = [];
    let serial = null;
    let partial = [];
    let ended = false;
    let at = 0;
    while (at + 27 <= b.length && ascii(b, at, 4) === "OggS") {
      const flags = b[at + 5];
      const pageSerial = le32(b, at + 14);
      const count = b[at + 26];
      let body = at + 27 + count;
      if (body > b.length) break;
      if (serial === null) serial = pageSerial;
      let end = body;
      for (let k = 0; k < count; ++k) end += b[at + 27 + k];
      if (end > b.length) break;
      if (pageSerial === serial) {
        for (let k = 0; k < count; ++k) {
          const length = b[at + 27 + k];
          partial.push(b.subarray(body, body + length));
          body += length;
          if (length < 255) {
            const total = partial.reduce((sum, part) => sum + part.length, 0);
            const packet = new Uint8Array(total);
            let p = 0;
            for (const part of partial) { packet.set(part, p); p += part.length; }
            packets.push({ data: packet, end: end });
            partial = [];
          }
        }
        if (flags & 4) ended = true;
      }
      at = end;
    }
    return { packets: packets, ended: ended };
  }

  // Vorbis' three headers as the decoder takes them (Xiph lacing).
  function xiphLaced(headers) {
    const sizes = [];
    for (const header of headers.slice(0, -1)) {
      for (let n = header.length; ; n -= 255) {
        sizes.push(Math.min(n, 255));
        if (n < 255) break;
      }
    }
    const out = new Uint8Array(1 + sizes.length + headers.reduce((sum, h) => sum + h.length, 0));
    out[0] = headers.length - 1;
    out.set(sizes, 1);
    let p = 1 + sizes.length;
    for (const header of headers) { out.set(header, p); p += header.length; }
    return out;
  }

  function oggPlan(b) {
    const { packets, ended } = oggPackets(b);
    if (!packets.length) return null;
    const head = packets[0].data;
    if (ascii(head, 0, 7) === "\x01vorbis" && packets.length >= 3) {
      const rate = le32(head, 12);
      const channels = head[11];
      return { kind: "Ogg Vorbis", rate: rate, channels: channels,
               codec: { codec: "vorbis", sampleRate: rate, numberOfChannels: channels,
                        description: xiphLaced(packets.slice(0, 3).map((p) => p.data)) },
               packets: function* () { yield* packets.slice(3); }, cutShort: () => !ended };
    }
    if (ascii(head, 0, 8) === "OpusHead") {
      const channels = head[9];
      return { kind: "Ogg Opus", rate: 48000, madeAt: le32(head, 12), channels: channels,
               codec: { codec: "opus", sampleRate: 48000, numberOfChannels: channels, description: head },
               packets: function* () { yield* packets.slice(2); }, cutShort: () => !ended };
    }
    if (ascii(head, 0, 5) === "\x7fFLAC") {
      return { kind: "Ogg FLAC", rate: flacInfo(head, 9).rate, channels: flacInfo(head, 9).channels,
               codec: null };
    }
    return null;
  }

  // --- MP4 and M4A (AAC, MP3 inside) ------------------------------------------
  // The boxes inside `b` from `at` to `end`: [{ type, start, end }] (start: the contents).
  function boxes(b, at, end) {
    const found = [];
    while (at + 8 <= end) {
      let size = be32(b, at);
      const type = ascii(b, at + 4, 4);
      let start = at + 8;
      if (size === 1) { size = be64(b, at + 8); start += 8; } else if (size === 0) size = end - at;
      if (size < 8) break;
      found.push({ type: type, start: start, end: Math.min(at + size, end), whole: at + size <= end });
      at += size;
    }
    return found;
  }

  function child(b, box, type) {
    return box ? boxes(b, box.start, box.end).find((inner) => inner.type === type) : undefined;
  }

  // The MP4 file's top-level boxes, read a header at a time: the moov box
  // (usually small) read whole wherever it lies.
  function mp4Movie(read, size) {
    for (let at = 0; at + 8 <= size; ) {
      const h = read(at, at + 16);
      let length = be32(h, 0);
      if (length === 1) length = be64(h, 8);
      else if (length === 0) length = size - at;
      if (length < 8) return null;
      if (ascii(h, 4, 4) === "moov") {
        const b = read(at, at + length);
        return { bytes: b, box: { type: "moov", start: 8, end: b.length } };
      }
      at += length;
    }
    return null;
  }

  // An MPEG-4 descriptor's tag and length at `at`.
  function descriptor(b, at) {
    const tag = b[at++];
    let length = 0;
    for (let k = 0; k < 4; ++k) {
      const byte = b[at++];
      length = (length << 7) | (byte & 0x7f);
      if (!(byte & 0x80)) break;
    }
    return { tag: tag, start: at, end: at + length };
  }

  function mp4Track(movie) {
    const b = movie.bytes;
    for (const trak of boxes(b, movie.box.start, movie.box.end).filter((x) => x.type === "trak")) {
      const mdia = child(b, trak, "mdia");
      const hdlr = child(b, mdia, "hdlr");
      if (!hdlr || ascii(b, hdlr.start + 8, 4) !== "soun") continue;
      const stbl = child(b, child(b, mdia, "minf"), "stbl");
      const stsd = child(b, stbl, "stsd");
      if (!stsd) continue;
      const entry = boxes(b, stsd.start + 8, stsd.end)[0];
      if (!entry) continue;
      const channels = be16(b, entry.start + 16);
      const entryRate = be32(b, entry.start + 24) >>> 16;
      const mdhd = child(b, mdia, "mdhd");
      const timescale = mdhd ? be32(b, mdhd.start + (b[mdhd.start] === 1 ? 20 : 12)) : 0;
      const track = { format: entry.type, channels: channels, rate: entryRate || timescale, stbl: stbl, config: null,
                      codec: null };
      if (entry.type === "mp4a") {
        const esds = boxes(b, entry.start + 28, entry.end).find((x) => x.type === "esds");
        if (esds) {
          // ES descriptor, then the decoder's configuration and its specific info.
          let d = descriptor(b, esds.start + 4);
          let p = d.start + 3;
          const flags = b[d.start + 2];
          if (flags & 0x80) p += 2;
          if (flags & 0x40) p += 1 + b[p];
          if (flags & 0x20) p += 2;
          d = descriptor(b, p);
          const objectType = b[d.start];
          const info = descriptor(b, d.start + 13);
          if (objectType === 0x40 && info.tag === 5) {
            track.config = b.slice(info.start, info.end);
            let aot = track.config[0] >> 3;
            if (aot === 31) aot = 32 + (((track.config[0] & 7) << 3) | (track.config[1] >> 5));
            const index = ((track.config[0] & 7) << 1) | (track.config[1] >> 7);
            const rates = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350];
            if (index < rates.length) track.rate = rates[index];
            track.codec = "mp4a.40." + aot;
          } else if (objectType === 0x6b || objectType === 0x69) track.codec = "mp3";
        }
      } else if (entry.type === "Opus" || entry.type === "fLaC") {
        track.codec = null; // left to the page's decoder
      }
      return { b: b, track: track };
    }
    return null;
  }

  function mp4Plan(read, size) {
    const movie = mp4Movie(read, size);
    if (!movie) return { kind: "MP4", codec: null, rate: 0, channels: 0 };
    const found = mp4Track(movie);
    if (!found) return { kind: "MP4", codec: null, rate: 0, channels: 0, noSound: true };
    const { b, track } = found;
    const plan = { kind: "MP4", format: track.format, rate: track.rate, channels: track.channels, codec: null };
    if (!track.codec) return plan;
    const stsz = child(b, track.stbl, "stsz");
    const stsc = child(b, track.stbl, "stsc");
    const stco = child(b, track.stbl, "stco") || child(b, track.stbl, "co64");
    if (!stsz || !stsc || !stco) return plan;
    const fixed = be32(b, stsz.start + 4);
    const count = be32(b, stsz.start + 8);
    const sizes = (k) => (fixed ? fixed : be32(b, stsz.start + 12 + 4 * k));
    const chunks = be32(b, stco.start + 4);
    const wide = stco.type === "co64";
    const offset = (k) => (wide ? be64(b, stco.start + 8 + 8 * k) : be32(b, stco.start + 8 + 4 * k));
    const runs = be32(b, stsc.start + 4);
    const run = (k) => ({ first: be32(b, stsc.start + 8 + 12 * k) - 1, per: be32(b, stsc.start + 12 + 12 * k) });
    // Where each sample lies.
    const where = [];
    for (let r = 0, sample = 0; r < runs && sample < count; ++r) {
      const { first, per } = run(r);
      const last = r + 1 < runs ? run(r + 1).first : chunks;
      for (let c = first; c < last && sample < count; ++c) {
        let at = offset(c);
        for (let k = 0; k < per && sample < count; ++k, ++sample) {
          where.push([at, sizes(sample)]);
          at += sizes(sample);
        }
      }
    }
    const state = { short: false };
    plan.codec = { codec: track.codec, sampleRate: track.rate, numberOfChannels: track.channels };
    if (track.config) plan.codec.description = track.config;
    plan.expectedPackets = count;
    plan.cutShort = () => state.short;
    plan.packets = function* () {
      const step = 4 << 20;
      let block = { start: 0, bytes: new Uint8Array(0) };
      for (const [at, length] of where) {
        if (at + length > size) {
          state.short = true;
          return;
        }
        if (at < block.start || at + length > block.start + block.bytes.length) {
          block = { start: at, bytes: read(at, Math.max(at + length, at + step)) };
        }
        yield { data: block.bytes.subarray(at - block.start, at - block.start + length), end: at + length };
      }
    };
    return plan;
  }

  // --- WebM and Matroska (Opus, Vorbis) ---------------------------------------
  function vint(b, at, keepMarker) {
    const first = b[at];
    let length = 1;
    for (let mask = 0x80; length <= 8 && !(first & mask); mask >>= 1) ++length;
    if (length > 8 || at + length > b.length) return null;
    let value = keepMarker ? first : first & (0xff >> length);
    let unknown = value === (0xff >> length);
    for (let k = 1; k < length; ++k) {
      value = value * 256 + b[at + k];
      if (b[at + k] !== 0xff) unknown = false;
    }
    return { value: value, length: length, unknown: unknown && !keepMarker };
  }

  // The elements inside `b` from `at` to `end`: [{ id, start, end }].
  function elements(b, at, end) {
    const found = [];
    while (at < end) {
      const id = vint(b, at, true);
      if (!id) break;
      const size = vint(b, at + id.length, false);
      if (!size) break;
      const start = at + id.length + size.length;
      const stop = size.unknown ? end : Math.min(start + size.value, end);
      found.push({ id: id.value, start: start, end: stop, whole: size.unknown || start + size.value <= b.length });
      at = stop;
    }
    return found;
  }

  const EBML = { segment: 0x18538067, tracks: 0x1654ae6b, track: 0xae, number: 0xd7, type: 0x83, codecId: 0x86,
                 codecPrivate: 0x63a2, audio: 0xe1, rate: 0xb5, channels: 0x9f, cluster: 0x1f43b675,
                 simpleBlock: 0xa3, blockGroup: 0xa0, block: 0xa1 };

  function uint(b, e) {
    let value = 0;
    for (let k = e.start; k < e.end; ++k) value = value * 256 + b[k];
    return value;
  }

  function webmPlan(b) {
    const top = elements(b, 0, b.length);
    const segment = top.find((e) => e.id === EBML.segment);
    if (!segment) return null;
    const plan = { kind: "WebM", rate: 0, channels: 0, codec: null };
    const state = { short: !segment.whole };
    const inSegment = elements(b, segment.start, segment.end);
    let trackNumber = -1;
    for (const tracks of inSegment.filter((e) => e.id === EBML.tracks)) {
      for (const entry of elements(b, tracks.start, tracks.end).filter((e) => e.id === EBML.track)) {
        const parts = elements(b, entry.start, entry.end);
        const get = (id) => parts.find((e) => e.id === id);
        if (!get(EBML.type) || uint(b, get(EBML.type)) !== 2 || trackNumber >= 0) continue;
        trackNumber = uint(b, get(EBML.number));
        const codecId = get(EBML.codecId) ? ascii(b, get(EBML.codecId).start, get(EBML.codecId).end - get(EBML.codecId).start) : "";
        const audio = get(EBML.audio) ? elements(b, get(EBML.audio).start, get(EBML.audio).end) : [];
        const rate = audio.find((e) => e.id === EBML.rate);
        const channels = audio.find((e) => e.id === EBML.channels);
        if (rate) {
          const view = new DataView(b.buffer, b.byteOffset + rate.start, rate.end - rate.start);
          plan.rate = Math.round(rate.end - rate.start === 4 ? view.getFloat32(0) : view.getFloat64(0));
        }
        plan.channels = channels ? uint(b, channels) : 1;
        const privateData = get(EBML.codecPrivate) ? b.slice(get(EBML.codecPrivate).start, get(EBML.codecPrivate).end) : null;
        plan.codecId = codecId;
        if (codecId === "A_OPUS") {
          plan.kind = "WebM Opus";
          plan.madeAt = privateData ? le32(privateData, 12) : 0;
          plan.rate = 48000;
          plan.codec = { codec: "opus", sampleRate: 48000, numberOfChannels: plan.channels };
          if (privateData) plan.codec.description = privateData;
        } else if (codecId === "A_VORBIS" && privateData) {
          plan.kind = "WebM Vorbis";
          plan.codec = { codec: "vorbis", sampleRate: plan.rate, numberOfChannels: plan.channels,
                         description: privateData };
        }
      }
    }
    if (!plan.codec) return plan;
    plan.cutShort = () => state.short;
    plan.packets = function* () {
      for (const cluster of inSegment.filter((e) => e.id === EBML.cluster)) {
        if (!cluster.whole) state.short = true;
        for (const e of elements(b, cluster.start, cluster.end)) {
          let block = e.id === EBML.simpleBlock ? e : null;
          if (e.id === EBML.blockGroup) block = elements(b, e.start, e.end).find((x) => x.id === EBML.block) || null;
          if (!block) continue;
          const track = vint(b, block.start, false);
          if (!track || track.value !== trackNumber) continue;
          const flags = b[block.start + track.length + 2];
          if (flags & 0x06) throw new Error("laced blocks");
          if (!block.whole || block.end > b.length) {
            state.short = true;
            return;
          }
          yield { data: b.subarray(block.start + track.length + 3, block.end), end: block.end };
        }
      }
    };
    return plan;
  }

  // --- What a file is ---------------------------------------------------------
  // { kind, rate, channels, bits, float, known, plan(), ... } or null for a
  // file of no kind known here. `read(start, end)` reads the file.
  function identify(read, size) {
    const head = read(0, 64 * 1024);
    const kind = ascii(head, 0, 4);
    if ((kind === "RIFF" || kind === "RIFX" || kind === "RF64") && ascii(head, 8, 4) === "WAVE") {
      const layout = wavLayout(read, size);
      return layout ? Object.assign({ kind: "WAV", layout: layout }, layout) : { kind: "WAV", rate: 0, channels: 0 };
    }
    if (kind === "FORM" && (ascii(head, 8, 4) === "AIFF" || ascii(head, 8, 4) === "AIFC")) {
      const layout = aiffLayout(read, size);
      return layout ? Object.assign({ kind: "AIFF", layout: layout }, layout) : { kind: "AIFF", rate: 0, channels: 0 };
    }
    if (kind === "OggS") {
      const found = oggPlan(head);
      return found ? { kind: found.kind, rate: found.rate, channels: found.channels, madeAt: found.madeAt }
        : { kind: "Ogg", rate: 0, channels: 0 };
    }
    if (ascii(head, 4, 4) === "ftyp") {
      const plan = mp4Plan(read, size);
      const brand = ascii(head, 8, 4);
      return { kind: brand.startsWith("M4A") ? "M4A" : "MP4", rate: plan.rate, channels: plan.channels,
               noSound: plan.noSound, codecName: plan.codec ? plan.codec.codec : plan.format };
    }
    if (be32(head, 0) === 0x1a45dfa3) {
      const plan = webmPlan(head);
      const doc = /webm/.test(ascii(head, 0, Math.min(head.length, 64))) ? "WebM" : "Matroska";
      return { kind: plan ? plan.kind.replace("WebM", doc) : doc, rate: plan ? plan.rate : 0,
               channels: plan ? plan.channels : 0, madeAt: plan && plan.madeAt };
    }
    const tag = id3Size(head);
    if (ascii(head, tag, 4) === "fLaC") {
      const info = flacInfo(head, tag);
      return { kind: "FLAC", rate: info.rate, channels: info.channels, bits: info.bits };
    }
    const mp3 = mp3Start(head);
    if (mp3 >= 0) {
      const frame = mp3Frame(head, mp3);
      return { kind: "MP3", rate: frame.rate, channels: frame.channels };
    }
    return null;
  }

  // The plan of decoding: the layout of samples to read here, or the
  // decoder's configuration and packets; null where the page's decoder must.
  function plan(read, size, known) {
    if (!known) return null;
    if ((known.kind === "WAV" || known.kind === "AIFF") && known.layout && known.layout.known) {
      return { kind: known.kind, rate: known.rate, channels: known.channels, layout: known.layout };
    }
    if (typeof AudioDecoder !== "function") return null;
    if (known.kind === "MP4" || known.kind === "M4A") {
      const p = mp4Plan(read, size);
      return p.codec ? Object.assign(p, { kind: known.kind }) : null;
    }
    const bytes = read(0, size);
    let p = null;
    if (known.kind === "FLAC") p = flacPlan(bytes, id3Size(bytes));
    else if (known.kind === "MP3") p = mp3Plan(bytes, mp3Start(bytes));
    else if (known.kind.startsWith("Ogg")) p = oggPlan(bytes);
    else if (known.kind.startsWith("WebM") || known.kind.startsWith("Matroska")) p = webmPlan(bytes);
    return p && p.codec ? p : null;
  }

  // --- Mixing -----------------------------------------------------------------
  // Takes planes of samples (full scale 1) and keeps one channel of 16 bits:
  // the channels' mean, or one channel, rounded as sox rounds without dither
  // (half up). Also sums each channel's energy and the mix's, so that
  // channels that cancel in the mix are noticed.
  function mixer(choice) {
    let mono = new Int16Array(1 << 16);
    let length = 0;
    let energies = null;
    let mixEnergy = 0;
    return {
      add(planes, frames) {
        const channels = planes.length;
        if (!energies) energies = new Array(channels).fill(0);
        if (length + frames > mono.length) {
          const grown = new Int16Array(Math.max(mono.length * 2, length + frames));
          grown.set(mono.subarray(0, length));
          mono = grown;
        }
        for (let c = 0; c < channels; ++c) {
          const plane = planes[c];
          let sum = 0;
          for (let n = 0; n < frames; ++n) sum += plane[n] * plane[n];
          energies[c] += sum;
        }
        const only = choice === "left" ? 0 : choice === "right" ? Math.min(1, channels - 1) : -1;
        for (let n = 0; n < frames; ++n) {
          let x;
          if (only >= 0) x = planes[only][n];
          else {
            x = 0;
            for (let c = 0; c < channels; ++c) x += planes[c][n];
            x /= channels;
            mixEnergy += x * x;
          }
          const value = Math.round(x * 32768);
          mono[length + n] = value > 32767 ? 32767 : value < -32768 ? -32768 : value;
        }
        length += frames;
      },
      result() {
        return { samples: mono.subarray(0, length), energies: energies || [], mixEnergy: mixEnergy };
      },
      reset() {
        length = 0;
        energies = null;
        mixEnergy = 0;
      },
    };
  }

  // Exact planes of an AudioData: integer formats are taken as integers.
  function planesOf(data) {
    const format = data.format;
    const planar = format.endsWith("-planar");
    const base = format.replace("-planar", "");
    const channels = data.numberOfChannels;
    const frames = data.numberOfFrames;
    const Type = { u8: Uint8Array, s16: Int16Array, s32: Int32Array, f32: Float32Array }[base];
    const scale = { u8: 128, s16: 32768, s32: 2147483648, f32: 1 }[base];
    const offset = base === "u8" ? 128 : 0;
    const planes = [];
    if (planar) {
      for (let c = 0; c < channels; ++c) {
        const raw = new Type(frames);
        data.copyTo(raw, { planeIndex: c });
        if (base === "f32") planes.push(raw);
        else planes.push(Float64Array.from(raw, (v) => (v - offset) / scale));
      }
    } else {
      const raw = new Type(frames * channels);
      data.copyTo(raw, { planeIndex: 0 });
      for (let c = 0; c < channels; ++c) {
        const plane = new Float64Array(frames);
        for (let n = 0; n < frames; ++n) plane[n] = (raw[n * channels + c] - offset) / scale;
        planes.push(plane);
      }
    }
    return planes;
  }

  // Decodes the plan's packets into `mix`; resolves to the rate and channels
  // of the decoded sound.
  async function decodePackets(p, mix, onProgress, cancelled) {
    let failure = null;
    const got = { rate: 0, channels: 0 };
    const decoder = new AudioDecoder({
      output: (data) => {
        try {
          if (!failure) {
            got.rate = data.sampleRate;
            got.channels = data.numberOfChannels;
            mix.add(planesOf(data), data.numberOfFrames);
          }
        } catch (error) {
          failure = failure || error;
        } finally {
          data.close();
        }
      },
      error: (error) => {
        failure = failure || error;
      },
    });
    try {
      decoder.configure(p.codec);
      let index = 0;
      let last = Date.now();
      for (const packet of p.packets()) {
        if (failure || cancelled()) break;
        decoder.decode(new EncodedAudioChunk({ type: "key", timestamp: index++, data: packet.data }));
        if (decoder.decodeQueueSize > 32) {
          await new Promise((resolve) => decoder.addEventListener("dequeue", resolve, { once: true }));
        }
        if (Date.now() - last > 100) {
          last = Date.now();
          onProgress(packet.end);
        }
      }
      if (!failure && decoder.state === "configured") {
        await decoder.flush().catch((error) => {
          failure = failure || error;
        });
      }
    } finally {
      // Closed whatever happened: no output comes after this.
      if (decoder.state !== "closed") decoder.close();
    }
    if (failure) throw failure;
    return got;
  }

  return { identify: identify, plan: plan, fileReader: fileReader, mixer: mixer, readPcm: readPcm,
           decodePackets: decodePackets };
})();
