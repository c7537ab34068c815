// Sound files in the page's worker: what kind a file is, at what rate and
// with how many channels, and its samples, mixed to one channel of 16 bits as
// they come. WAV and AIFF of integer or float samples are read here (the
// media library reads no AIFF, and a WAV's samples are taken exactly as they
// are); every other kind (FLAC, MP3, Ogg, MP4, M4A, MOV, WebM, MKV, ADTS,
// MPEG-TS, u-law and A-law WAV) is read by the media library bundled into the
// page (FdswaveMedia: mediabunny) and decoded by the browser's AudioDecoder.
// The samples are counted as ffmpeg counts them: what the container marks as
// the encoder's delay or padding (MP3's LAME header, Opus's pre-skip, AAC's
// priming in an edit list) is not sound. What the library cannot read goes
// back to the page, whose decodeAudioData decodes it: FLAC in Ogg, whose
// rate and channels are read here so that it is decoded at its own rate.
var FdswaveSound = (function () {
  "use strict";

  // --- Bytes ------------------------------------------------------------------
  const ascii = (b, at, n) => (at >= 0 && at + n <= b.length ? String.fromCharCode(...b.subarray(at, at + n)) : "");
  const be16 = (b, at) => (b[at] << 8) | b[at + 1];
  const be32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
  const le16 = (b, at) => b[at] | (b[at + 1] << 8);
  const le32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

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

  // --- Every other kind, through the media library ----------------------------
  // The library's formats, as it tries them (Matroska before WebM, which is a
  // Matroska of its own doc type), and the names people give their files.
  function formats() {
    const M = FdswaveMedia;
    return [[M.MP4, "MP4"], [M.QTFF, "MOV"], [M.MATROSKA, "MKV"], [M.WEBM, "WebM"], [M.WAVE, "WAV"],
            [M.OGG, "Ogg"], [M.FLAC, "FLAC"], [M.MP3, "MP3"], [M.ADTS, "ADTS"], [M.MPEG_TS, "MPEG-TS"]];
  }

  const CODEC_WORDS = { aac: "AAC", opus: "Opus", vorbis: "Vorbis", flac: "FLAC", mp3: "MP3", ac3: "AC-3",
                        eac3: "E-AC-3", alac: "ALAC", ulaw: "u-law", alaw: "A-law" };
  // A codec's name, from the library's word for it or the container's own
  // (an MP4 sample entry, a Matroska codec ID: "A_AC3" is AC3).
  const codecWords = (codec) =>
    CODEC_WORDS[codec] || (codec.startsWith("pcm-") ? "PCM" : codec.replace(/^A_/, "").trim().toUpperCase());

  // "Ogg Vorbis", "WebM Opus", "MKV FLAC", "ADTS AAC", "u-law WAV"; or the
  // container alone, its codec said beside it ("an M4A file (AAC)"); the
  // container alone where the codec is not known.
  function kindOf(container, codec, head) {
    if (container === "MP4" && ascii(head, 4, 4) === "ftyp" && ascii(head, 8, 3) === "M4A") container = "M4A";
    if (!codec || typeof codec !== "string") return { kind: container };
    if (container === "WAV" && (codec === "ulaw" || codec === "alaw")) return { kind: codecWords(codec) + " WAV" };
    if (["Ogg", "WebM", "MKV", "ADTS"].includes(container)) return { kind: container + " " + codecWords(codec) };
    if (container === "FLAC" || container === "MP3") return { kind: container };
    return { kind: container, codecName: codecWords(codec) };
  }

  // The rate, channels and bits of FLAC in Ogg, from the STREAMINFO block in
  // the first packet of the file's first page (0x7F "FLAC", its version and
  // count of headers, then "fLaC" and the block's own header); null where
  // the file begins otherwise.
  function oggFlac(head) {
    const packet = 27 + head[26];
    const info = packet + 17;
    if (ascii(head, 0, 4) !== "OggS" || head[packet] !== 0x7f || ascii(head, packet + 1, 4) !== "FLAC" ||
        ascii(head, packet + 9, 4) !== "fLaC" || info + 14 > head.length) return null;
    return { rate: (head[info + 10] << 12) | (head[info + 11] << 4) | (head[info + 12] >> 4),
             channels: ((head[info + 12] >> 1) & 7) + 1,
             bits: (((head[info + 12] & 1) << 4) | (head[info + 13] >> 4)) + 1 };
  }

  // MP3's end padding, which the library leaves in: the LAME tag's count, in
  // the Xing or Info frame that follows any ID3 tag, and whether that frame
  // counts the stream's frames (ffmpeg drops the padding only then).
  // { padding, counted }; a padding of 0 where there is no tag.
  function lamePadding(head) {
    const none = { padding: 0, counted: false };
    const at = id3Size(head);
    if (at + 4 > head.length || head[at] !== 0xff || (head[at + 1] & 0xe0) !== 0xe0) return none;
    const mpeg1 = ((head[at + 1] >> 3) & 3) === 3;
    const mono = head[at + 3] >> 6 === 3;
    const xing = at + 4 + (mpeg1 ? (mono ? 17 : 32) : mono ? 9 : 17);
    const word = ascii(head, xing, 4);
    if (word !== "Xing" && word !== "Info") return none;
    const flags = head[xing + 7];
    const lame = xing + 8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (!["LAME", "Lavf", "Lavc"].includes(ascii(head, lame, 4)) || lame + 24 > head.length) return none;
    return { padding: ((head[lame + 22] & 0x0f) << 8) | head[lame + 23], counted: (flags & 1) !== 0 };
  }
  // The longest MP3 frame, in bytes: Layer II at 160 kbit/s and 8 kHz.
  const MP3_LONGEST_FRAME = 2881;
  // The MP3 decoder's own delay, which the library counts in the priming and
  // ffmpeg counts in neither the priming nor the padding.
  const MP3_DECODER_DELAY = 529;

  // Where an Ogg stream's sound ends: the granule position of its last page
  // (less Opus's pre-skip), which the library does not apply, and whether
  // that page is also the stream's first of sound (the page before it, of
  // granule 0, holds the headers). { granule, alone }, or null where the
  // file's end shows no page.
  function oggEnd(read, size) {
    const tail = read(Math.max(0, size - 2 * OGG_PAGE), size);
    let last = null;
    for (let at = tail.length - 27; at >= 0; --at) {
      if (tail[at] !== 0x4f || ascii(tail, at, 4) !== "OggS" || tail[at + 4] !== 0) continue;
      const low = le32(tail, at + 6);
      const high = le32(tail, at + 10);
      if (high === 0xffffffff && low === 0xffffffff) continue; // no packet ends on this page
      const granule = high * 4294967296 + low;
      if (!last) last = { granule: granule, alone: false, serial: le32(tail, at + 14) };
      else if (le32(tail, at + 14) === last.serial) return { granule: last.granule, alone: granule === 0 };
    }
    return last;
  }
  // An Ogg page is at most this long.
  const OGG_PAGE = 27 + 255 + 255 * 255;

  // The samples that a Matroska stream's last block says are padding (its
  // DiscardPadding, in nanoseconds), which the library does not apply: the
  // last block group in the file's tail whose Block is followed by one.
  function matroskaPadding(read, size, rate) {
    const tail = read(Math.max(0, size - MATROSKA_TAIL), size);
    const vint = (at) => {
      let length = 1;
      while (length <= 8 && !(tail[at] & (0x100 >> length))) ++length;
      if (length > 8 || at + length > tail.length) return null;
      let value = tail[at] & (0xff >> length);
      for (let k = 1; k < length; ++k) value = value * 256 + tail[at + k];
      return { value: value, length: length };
    };
    for (let at = tail.length - 4; at >= 0; --at) {
      if (tail[at] !== 0xa0) continue; // a BlockGroup
      const group = vint(at + 1);
      if (!group) continue;
      const start = at + 1 + group.length;
      const end = start + group.value;
      if (end > tail.length || tail[start] !== 0xa1) continue; // its Block first
      const block = vint(start + 1);
      if (!block) continue;
      let p = start + 1 + block.length + block.value;
      if (p + 3 > end || tail[p] !== 0x75 || tail[p + 1] !== 0xa2) continue;
      const count = vint(p + 2);
      if (!count || count.value < 1 || count.value > 8 || p + 2 + count.length + count.value > end) continue;
      p += 2 + count.length;
      let ns = tail[p] & 0x80 ? -1 : 0;
      for (let k = 0; k < count.value; ++k) ns = ns * 256 + tail[p + k];
      return Math.max(0, Math.round((ns * rate) / 1e9));
    }
    return 0;
  }
  const MATROSKA_TAIL = 64 * 1024;

  // What the library finds in the file: null where it reads no such kind.
  async function mediaInfo(file, head) {
    const M = FdswaveMedia;
    const known = formats();
    const input = new M.Input({ formats: known.map((f) => f[0]), source: new M.BlobSource(file) });
    let format = null;
    try {
      format = await input.getFormat();
    } catch (error) {
      return null; // of no kind the library reads
    }
    const container = (known.find((f) => f[0] === format) || [null, format.name])[1];
    const track = await input.getPrimaryAudioTrack();
    if (!track) {
      // FLAC in Ogg, which the library does not know, goes to the page's
      // decoder at its own rate; a film with no sound has none.
      if (container === "Ogg") {
        const flac = oggFlac(head);
        if (flac) return Object.assign({ kind: "Ogg FLAC" }, flac);
      }
      const film = (await input.getVideoTracks()).length > 0 && (await input.getAudioTracks()).length === 0;
      return Object.assign(kindOf(container, "", head), { rate: 0, channels: 0, noSound: film });
    }
    const codec = track.codec;
    const named = codec || (await track.getInternalCodecId().catch(() => null));
    const info = Object.assign(kindOf(container, named, head),
                               { rate: track.sampleRate, channels: track.numberOfChannels, codec: codec });
    const config = await track.getDecoderConfig().catch(() => null);
    const description = config && config.description ? new Uint8Array(
      config.description.buffer || config.description, config.description.byteOffset || 0,
      config.description.byteLength) : null;
    if (codec === "opus" && description && ascii(description, 0, 8) === "OpusHead") {
      info.madeAt = le32(description, 12);
      info.preSkip = le16(description, 10);
    }
    if (codec === "flac" && description && ascii(description, 0, 4) === "fLaC") {
      info.bits = (((description[20] & 1) << 4) | (description[21] >> 4)) + 1;
    }
    info.canDecode = await track.canDecode().catch(() => false);
    info.media = { track: track, sound: track, container: container, head: head, file: file };
    if (format === M.MP3) {
      // The library takes an MP3 frame only when the file holds all its
      // bytes, where ffmpeg decodes the last frame of a file cut short as if
      // its missing bytes were zero: given those zeros, the library decodes
      // that frame too (a whole file decodes as before). The file's length
      // as it is still tells the sound's expected length.
      const zeros = new Uint8Array(MP3_LONGEST_FRAME);
      const padded = new M.Input({ formats: [M.MP3], source: new M.BlobSource(new Blob([file, zeros])) });
      info.media.sound = (await padded.getPrimaryAudioTrack()) || track;
    }
    return info;
  }

  // Where the sound lies among the decoder's frames, as ffmpeg counts it:
  // { startFrame, endFrame } on the track's timestamps, and the frames of
  // padding to drop at its end. The start: the first frame at or past time 0
  // (MP3's encoder delay, AAC's priming in an edit list and Opus's pre-skip
  // lie before it), or the first timestamp where that is later (MPEG-TS);
  // Matroska's times are whole milliseconds, too coarse to cut by, so there
  // the sound is what the decoder gives (Opus's pre-skip already left out).
  // The end: MP3's LAME padding (where its header counts the frames), Ogg's
  // last granule position, Matroska's DiscardPadding; in MP4 the last packet
  // whole (ffmpeg does not apply the edit list's end).
  async function soundBounds(info) {
    const { sound: track, container, head, file } = info.media;
    const rate = track.sampleRate;
    const first = await track.getFirstTimestamp().catch(() => 0);
    const end = await track.computeDuration().catch(() => Infinity);
    const matroska = container === "MKV" || container === "WebM";
    const bounds = { startFrame: matroska ? -Infinity : Math.round(Math.max(0, first) * rate),
                     endFrame: matroska || ["MP4", "M4A", "MOV"].includes(container) ? Infinity : Math.round(end * rate),
                     padding: 0, end: end };
    if (info.codec === "mp3" && first < 0) {
      // ffmpeg drops the padding where the header's count of frames puts it,
      // so a file cut short before it keeps every frame it holds.
      const lame = lamePadding(head);
      const counted = lame.counted ? await track.getDurationFromMetadata().catch(() => null) : null;
      bounds.endFrame = counted ? Math.round(counted * rate) + MP3_DECODER_DELAY - lame.padding : Infinity;
    }
    if (container === "Ogg") {
      const last = oggEnd(fileReader(file), file.size);
      if (last) bounds.endFrame = last.granule - (info.preSkip || 0);
      // Where all of a Vorbis stream's sound is on one page, ffmpeg puts its
      // first packet (which decodes to nothing) at 0 and the library before
      // 0, by that packet's length: the end, on the library's timestamps, is
      // earlier by as much.
      if (last && last.alone && info.codec === "vorbis") bounds.endFrame += Math.round(Math.min(0, first) * rate);
    }
    if (matroska) bounds.padding = matroskaPadding(fileReader(file), file.size, rate);
    return bounds;
  }

  // Decodes the library's track into `mix`, from the sound's first sample as
  // ffmpeg counts it to its last. Resolves to { rate, channels, short }.
  async function decodeMedia(info, mix, onProgress) {
    const track = info.media.sound;
    const rate = track.sampleRate;
    const { startFrame, endFrame, padding, end } = await soundBounds(info);
    const expected = await info.media.track.getDurationFromMetadata().catch(() => null);
    const got = { rate: rate, channels: info.channels, short: false };
    const sink = new FdswaveMedia.AudioSampleSink(track);
    let planes = [];
    let frames = 0;
    let last = 0;
    for await (const sample of sink.samples()) {
      try {
        const count = sample.numberOfFrames;
        const at = Math.round(sample.timestamp * rate);
        const from = Math.max(0, Math.min(count, startFrame - at));
        const to = Math.max(from, Math.min(count, endFrame - at));
        got.channels = sample.numberOfChannels;
        got.rate = sample.sampleRate;
        if (to > from) {
          if (planes.length !== got.channels || planes[0].length < count) {
            planes = Array.from({ length: got.channels }, () => new Float32Array(count));
          }
          for (let c = 0; c < got.channels; ++c) {
            sample.copyTo(planes[c], { planeIndex: c, format: "f32-planar" });
          }
          mix.add(planes.map((plane) => plane.subarray(from, to)), to - from);
          frames += to - from;
        }
        if (Date.now() - last > 100 && Number.isFinite(end) && end > 0) {
          last = Date.now();
          onProgress(Math.min(1, sample.timestamp / end) * info.media.file.size);
        }
      } finally {
        sample.close();
      }
    }
    if (padding > 0) frames -= mix.drop(padding);
    if (expected && frames + 4096 < expected * rate) got.short = true;
    return got;
  }

  // --- What a file is ---------------------------------------------------------
  // The names of a WAV's formats that neither this page nor the library reads.
  const WAV_FORMATS = { 2: "MS ADPCM", 17: "IMA ADPCM", 49: "GSM 6.10", 80: "MPEG", 85: "MP3" };


  // { kind, rate, channels, bits, float, known, codecName, madeAt, noSound,
  // canDecode, layout (a WAV or AIFF read here) or media (the library's) },
  // or null for a file of no kind known here.
  async function identify(file) {
    const read = fileReader(file);
    const size = file.size;
    const head = read(0, 64 * 1024);
    const word = ascii(head, 0, 4);
    let own = null;
    if ((word === "RIFF" || word === "RIFX" || word === "RF64") && ascii(head, 8, 4) === "WAVE") {
      const layout = wavLayout(read, size);
      own = layout ? Object.assign({ kind: "WAV", layout: layout }, layout) : { kind: "WAV", rate: 0, channels: 0 };
    } else if (word === "FORM" && (ascii(head, 8, 4) === "AIFF" || ascii(head, 8, 4) === "AIFC")) {
      const layout = aiffLayout(read, size);
      own = layout ? Object.assign({ kind: "AIFF", layout: layout }, layout) : { kind: "AIFF", rate: 0, channels: 0 };
    }
    if (own && own.layout && own.layout.known) return own;
    const found = typeof FdswaveMedia === "object" ? await mediaInfo(file, head).catch(() => null) : null;
    if (!found && own && own.kind === "WAV" && WAV_FORMATS[own.tag]) {
      // Named as people name it: "an IMA ADPCM WAV file", not its number.
      own.kind = WAV_FORMATS[own.tag] + " WAV";
      delete own.bits;
    }
    return found || own;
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
      // Drops the last `frames` frames kept; how many were dropped.
      drop(frames) {
        const dropped = Math.min(frames, length);
        length -= dropped;
        return dropped;
      },
      reset() {
        length = 0;
        energies = null;
        mixEnergy = 0;
      },
    };
  }

  return { identify: identify, fileReader: fileReader, mixer: mixer, readPcm: readPcm, decodeMedia: decodeMedia };
})();
